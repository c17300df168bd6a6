#include "platform/render/ScreenFrame.h"

#include <utility>

#include "platform/render/internal/DrawList.h"

namespace platform {

struct ScreenFrame::Lists {
    DrawList recorded, drawn;
    bool drawnValid = false;             // `drawn` is what the window shows
    std::optional<IntRect> provisional;  // where `drawn` used plain sampling for a size in motion
    std::optional<IntRect> damage;       // what Draw redraws; nullopt: all of it
};

ScreenFrame::ScreenFrame() : lists(std::make_unique<Lists>()) {}
ScreenFrame::~ScreenFrame() = default;

bool ScreenFrame::Record(int widthPixels, int heightPixels) {
    RecordScenes(lists->recorded, widthPixels, heightPixels);
    lists->damage.reset();
    if (!lists->drawnValid) return true;
    if (lists->recorded.SameAs(lists->drawn)) {
        // A picture that has stopped resizing is drawn once more, smoothly.
        lists->damage = lists->provisional;
        return lists->provisional.has_value();
    }
    // Only what changed is drawn again (a pulsing mark, a clock's digits).
    lists->damage = lists->recorded.ChangedRegion(lists->drawn);
    if (lists->damage && lists->provisional) lists->damage = Union(*lists->damage, *lists->provisional);
    return true;
}

void ScreenFrame::Draw(void* sdlRenderer) {
    lists->provisional = lists->recorded.Replay(static_cast<SDL_Renderer*>(sdlRenderer), lists->damage);
    // The two lists trade places: both keep their capacity for the next frames.
    std::swap(lists->recorded, lists->drawn);
    lists->drawnValid = true;
}

void ScreenFrame::Invalidate() {
    lists->drawnValid = false;
}

}  // namespace platform
