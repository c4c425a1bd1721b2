#include "backside.h"
