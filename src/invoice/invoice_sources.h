#pragma once
// Kept only while the invoice tab and its item dialog still include it by this
// name; they include invoice/master_lists.h once their own changes have landed.
#include "invoice/master_lists.h"
