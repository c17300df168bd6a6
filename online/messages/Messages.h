#pragma once

// Every message type and code set of the game-server protocol.
#include "online/messages/AuthenticateMessages.h"
#include "online/messages/Catalogue.h"
#include "online/messages/GameRequests.h"
#include "online/messages/GameResponses.h"
#include "online/messages/GoConst.h"
#include "online/messages/LobbyMessages.h"
#include "online/messages/SystemMessages.h"
