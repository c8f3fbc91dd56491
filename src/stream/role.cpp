/*
 * Keeps an unowned pointer to the role in force, which must outlive its use.
 */
#include "stream/role.h"

namespace vk {

namespace {

Role plain_role;
Role* current = &plain_role;

}  // namespace

Role& role() { return *current; }
void set_role(Role& r) { current = &r; }
void set_plain_role() { current = &plain_role; }

}  // namespace vk
