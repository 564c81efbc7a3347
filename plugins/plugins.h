#pragma once

// Every platform plug-in the host registers.
#include "plugins/app_info/app_info_plugin.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/file_chooser/file_chooser_plugin.h"
#include "plugins/link_opener/link_opener_plugin.h"
#include "plugins/local_notifications/local_notifications_plugin.h"
#include "plugins/path_provider/path_provider_plugin.h"
#include "plugins/photo_library/photo_library_plugin.h"
#include "plugins/preferences/preferences_plugin.h"
#include "plugins/push_core/push_core_plugin.h"
#include "plugins/push_messaging/push_messaging_plugin.h"
#include "plugins/secure_storage/secure_storage_plugin.h"
#include "plugins/share/share_plugin.h"
#include "plugins/text_to_speech/text_to_speech_plugin.h"
#include "plugins/video_player/video_player_plugin.h"
