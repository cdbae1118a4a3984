// The view page's fixed parts: its style with the first script (which keeps every script error
// for the tests to read), its markup, and the script that draws and answers the user.
#pragma once

#include <string_view>

namespace tomarigi::cli {

std::string_view ViewPageHead();
std::string_view ViewPageBody();
std::string_view ViewPageScript();

}  // namespace tomarigi::cli
