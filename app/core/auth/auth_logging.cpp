/*
 * Defines the auth logging category with warnings as its default threshold.
 */
#include "auth_logging.h"

Q_LOGGING_CATEGORY(lcAuth, "velmora.auth", QtWarningMsg)
