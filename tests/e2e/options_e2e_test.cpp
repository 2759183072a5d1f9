// The options window of the real player under a private X server.
#include "playerunderx.h"
