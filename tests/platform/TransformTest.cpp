// World transforms through parents with translation, z-rotation and scale.
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "platform/scene/GameObject.h"

namespace {

using namespace platform;

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformMath : public HeadlessTest {};

struct WorldCase {
    const char* name;
    Vector3 parentPos, parentScale;
    float parentRotZ;
    Vector3 childLocal;
    Vector3 expectedWorld;
};

TEST_F(TransformMath, ChildWorldPositionAndBack) {
    const std::vector<WorldCase> cases = {
        {"translation only", {1, 2, 0}, {1, 1, 1}, 0, {3, 4, 0}, {4, 6, 0}},
        {"scale", {0, 0, 0}, {2, 3, 1}, 0, {1, 1, 0}, {2, 3, 0}},
        {"quarter turn", {0, 0, 0}, {1, 1, 1}, 90, {1, 0, 0}, {0, 1, 0}},
        {"scale, turn and move", {10, 0, 0}, {2, 2, 1}, 180, {1, 1, 0}, {8, -2, 0}},
        {"board crossing (7,7) on a board at (0,1)",
         {0, 1, 0},
         {1, 1, 1},
         0,
         {7 * 0.5f - 3.5f, 7 * 0.5f - 3.5f, 0},
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* parent = GameObject::Create("P")->GetTransform();
        parent->localPosition = c.parentPos;
        parent->localScale = c.parentScale;
        parent->localEulerAngles.z = c.parentRotZ;
        Transform* child = GameObject::Create("C", parent)->GetTransform();
        child->localPosition = c.childLocal;
        ExpectNear(child->GetPosition(), c.expectedWorld);
        ExpectNear(parent->InverseTransformPoint(c.expectedWorld), c.childLocal);
        child->SetPosition({0, 0, 0});
        ExpectNear(child->GetPosition(), {0, 0, 0});
    }
}

TEST_F(TransformMath, ReparentingKeepsLocalOrWorldValues) {
    Transform* a = GameObject::Create("A")->GetTransform();
    a->localPosition = {5, 0, 0};
    a->localScale = {2, 2, 1};
    a->localEulerAngles.z = 30;
    Transform* b = GameObject::Create("B")->GetTransform();
    b->localPosition = {1, 1, 0};
    b->SetParent(a, true);
    ExpectNear(b->GetPosition(), {1, 1, 0});
    EXPECT_NEAR(b->GetLossyScale().x, 1, 1e-5f);
    EXPECT_NEAR(b->GetWorldRotationZ(), 0, 1e-4f);
    b->SetParent(nullptr, false);
    ExpectNear(b->GetPosition(), b->localPosition);
    EXPECT_EQ(a->ChildCount(), 0);
}

TEST_F(TransformMath, SiblingOrderAndFind) {
    Transform* root = GameObject::Create("Root")->GetTransform();
    Transform* first = GameObject::Create("First", root)->GetTransform();
    Transform* second = GameObject::Create("Second", root)->GetTransform();
    GameObject::Create("Leaf", second);
    first->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(0), second);
    EXPECT_EQ(first->GetSiblingIndex(), 1);
    second->SetSiblingIndex(5);
    EXPECT_EQ(root->GetChild(1), second);
    EXPECT_NE(root->Find("Second/Leaf"), nullptr);
    EXPECT_EQ(root->Find("Second/Nope"), nullptr);
    EXPECT_EQ(root->Find("Second/"), nullptr);
}

TEST_F(TransformMath, ReparentingUnderAnInactiveParentDisables) {
    struct Flag : Component {
        bool on = false;
        void OnEnable() override { on = true; }
        void OnDisable() override { on = false; }
    };
    GameObject* hiddenParent = GameObject::Create("Hidden");
    hiddenParent->SetActive(false);
    auto* flag = GameObject::Create("Item")->AddComponent<Flag>();
    EXPECT_TRUE(flag->on);
    flag->GetTransform()->SetParent(hiddenParent->GetTransform());
    EXPECT_FALSE(flag->on);
    flag->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(flag->on);
}

// The frame frees a destroyed object with its children: a live object moved under one
// would be left holding a freed parent.
TEST_F(TransformMath, ADestroyedParentIsRefused) {
    GameObject* doomed = GameObject::Create("Doomed");
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject* child = GameObject::Create("Child", keeper->GetTransform());
    GameObject::Destroy(doomed);
    CaptureLog();
    child->GetTransform()->SetParent(doomed->GetTransform());
    EXPECT_EQ(child->GetTransform()->GetParent(), keeper->GetTransform());
    EXPECT_EQ(keeper->GetTransform()->ChildCount(), 1);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("destroyed"), std::string::npos) << logLines[0];
    Runtime::RunFrame();  // frees the destroyed object
    EXPECT_FALSE(child->IsDestroyed());
    EXPECT_EQ(child->GetTransform()->GetParent(), keeper->GetTransform());
}

}  // namespace
