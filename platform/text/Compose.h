#pragma once
// Precomposes Latin letters with the accents Vietnamese uses (canonical composition, NFC,
// for those marks). Noto Sans CJK has no combining horn and draws other combining accents
// badly, so text typed or received in decomposed form is composed before it is drawn.
#include <string>
#include <string_view>

namespace platform {

std::string ComposeLatinAccents(std::string_view text);

}  // namespace platform
