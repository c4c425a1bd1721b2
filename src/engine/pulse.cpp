#include "pulse.h"
