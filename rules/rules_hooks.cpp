/*
 * Defines the single global hook table that CallHook reads.
 */
#include "rules/rules_hooks.h"

// Static storage with default initializers starts every entry null.
RulesHooks gRulesHooks;
