#pragma once
// Object paths inside a planned scene: names joined by '/', from the roots or from one object.
// Sibling names may repeat; a path is only wrong when it names no object or more than one.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_file.h"

namespace sky {

struct PathMatch {
    std::vector<int> found;  // indices into ScenePlan::objects
    std::string why;         // when found is not exactly one: "no object \"X\" under \"A/B\""
    bool unique() const { return found.size() == 1; }
};

/// Follows `path` (no leading '@') from `start`, or from every root when `start` is -1.
/// An empty path names `start` itself.
PathMatch matchPath(const std::vector<ObjectPlan>& objects, int start, std::string_view path);
/// Path of an object from its scene root, for error lines.
std::string planPath(const std::vector<ObjectPlan>& objects, int index);

}  // namespace sky
