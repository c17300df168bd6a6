#pragma once
// Builders of the online screens' dialogs, for the menu and the game scene. Each creates its
// object under `parent` (a dialog layer of the scene's canvas), leaves it inactive and
// returns the component. Paths are relative to the parent's path:
//
//   InviteJoinRoomDialog    InviteJoinRoomDialog/Frame/{Title, Message, DontShow, YesButton, NoButton}
//                           (DontShow is the toggle; press it by that path)
//   RoomNotAvailableDialog  RoomNotAvailableDialog/Frame/{Title, Content, OkButton}
//   RankingDialog           RankingDialog/Frame/{Title, Tabs/{Tab1, Tab2, Tab3}, Header,
//                             List/Content/{Template, Row1, Row2, ...}, List/Loading, List/NoData,
//                             Paging/{PreviousButton, Page, NextButton}, OkButton}
//   Rows: Row<place>/{Rank, Medal, Flag, Avatar, Name, Wins}
#include "online/InviteJoinRoomDialog.h"
#include "online/InviteJoinRoomMessageDialog.h"
#include "online/RankingDialog.h"
#include "online/RankingRow.h"

namespace ui {

InviteJoinRoomDialog* BuildInviteJoinRoomDialog(platform::Transform* parent);
InviteJoinRoomMessageDialog* BuildRoomNotAvailableDialog(platform::Transform* parent);
RankingDialog* BuildRankingDialog(platform::Transform* parent);

}  // namespace ui
