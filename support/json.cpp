#include "support/json.h"
