#pragma once
// Builders of the dialogs that the menu and the game scene both show. Each creates its
// object under `parent` (normally the scene's top canvas), leaves it inactive (the toast
// deactivates itself when it starts) and returns the component. Paths below are relative
// to the parent's path.
//
//   MsgDialog            MsgDialog/Frame/{Title, Content, YesButton, NoButton, OkButton}
//   MsgText              MsgText/{Background, Text}
//   RateDialog           RateDialog/Frame/{Title, Content, YesButton, NoButton, NeverButton}
//   GestureGuideDialog   GestureGuideDialog/Frame/{Title, Pan, Zoom, Tap, OkButton}
//   OptionsDialog        OptionsDialog/Frame/{Title,
//                          Profile/{Avatar, Name, FbButton, LinkedWithFB},
//                          StoneSkin/{DefaultSkin, WesternSkin},
//                          BoardSkin/{Board0, Board1, ...},
//                          Music/Switch, Sound/Switch, Vibrate/Switch, BlockedRule/Switch,
//                          FirstMove/{Auto, AI, Me},
//                          Languages/{en, vi, cn, tw, jp, kr, ru},
//                          OkButton}
//   (toggle rows and chips are pressed by their own path: ".../Music/Switch", ".../FirstMove/AI")
#include "data/OptionsDialog.h"
#include "shell/GestureGuideDialog.h"
#include "shell/MsgDialog.h"
#include "shell/MsgText.h"
#include "shell/RateDialog.h"

namespace ui {

MsgDialog* BuildMsgDialog(platform::Transform* parent);
MsgText* BuildMsgText(platform::Transform* parent);
RateDialog* BuildRateDialog(platform::Transform* parent);
GestureGuideDialog* BuildGestureGuideDialog(platform::Transform* parent);
// boardSkinCount: pictures in the board's list (board_0, board_1, ...).
OptionsDialog* BuildOptionsDialog(platform::Transform* parent, int boardSkinCount = 2);

}  // namespace ui
