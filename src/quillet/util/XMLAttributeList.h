// The attributes of one XML start tag as narrow (name, value) pairs in document order. The
// response handlers keep one for the element being started and look attributes up in it; the
// request writer passes one to the tag writers of XMLAUtils.
#pragma once

#include <string>
#include <utility>
#include <vector>

using XMLAttributeList = std::vector<std::pair<std::string, std::string>>;
