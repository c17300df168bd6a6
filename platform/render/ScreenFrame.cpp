#include "platform/render/ScreenFrame.h"

#include <utility>

#include "platform/render/internal/DrawList.h"

namespace platform {

struct ScreenFrame::Lists {
    DrawList recorded, drawn;
    bool drawnValid = false;  // `drawn` is what the window shows
    bool drawnProvisional = false;
};

ScreenFrame::ScreenFrame() : lists(std::make_unique<Lists>()) {}
ScreenFrame::~ScreenFrame() = default;

bool ScreenFrame::Record(int widthPixels, int heightPixels) {
    RecordScenes(lists->recorded, widthPixels, heightPixels);
    return !lists->drawnValid || lists->drawnProvisional || !lists->recorded.SameAs(lists->drawn);
}

void ScreenFrame::Draw(void* sdlRenderer) {
    lists->recorded.Replay(static_cast<SDL_Renderer*>(sdlRenderer));
    lists->drawnProvisional = render_detail::LastFrameWasProvisional();
    // The two lists trade places: both keep their capacity for the next frames.
    std::swap(lists->recorded, lists->drawn);
    lists->drawnValid = true;
}

void ScreenFrame::Invalidate() {
    lists->drawnValid = false;
}

}  // namespace platform
