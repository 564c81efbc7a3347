#pragma once

#include "../list_page_test_env.h"

namespace likestest = listpagetest;
