#include "PulseTestSupport.h"
