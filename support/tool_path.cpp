#include "support/tool_path.h"
