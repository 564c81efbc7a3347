/*
 * Defines the logging category that the host's files share through the header.
 */
#include "host_logging.h"

Q_LOGGING_CATEGORY(lcHost, "velmora.host", QtWarningMsg)
