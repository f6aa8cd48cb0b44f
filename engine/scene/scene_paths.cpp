/*
 * Turns planned objects into slash-separated paths and finds the objects that a path names. Both
 * functions work on the flat list alone, following parent and child indexes, and matchPath() uses
 * planPath() to word its errors. A failed or ambiguous match is explained in the result, not
 * thrown.
 */
#include "engine/scene/internal/scene_paths.h"

#include "engine/scene/scene_errors.h"

namespace sky {

std::string planPath(const std::vector<ObjectPlan>& objects, int index) {
    const ObjectPlan& o = objects[static_cast<size_t>(index)];
    return o.parent < 0 ? o.name : planPath(objects, o.parent) + "/" + o.name;
}

// With start at -1 the first name is sought among the roots; otherwise the walk begins below that
// object, and an empty path means the object itself. Objects that share a name are followed side
// by side: with two roots "A", of which one has a child "B", "A" is ambiguous but "A/B" finds one
// object.
PathMatch matchPath(const std::vector<ObjectPlan>& objects, int start, std::string_view path) {
    PathMatch match;
    // A trailing slash must be refused before the walk, because the loop would end after "a/" just
    // as it does after "a".
    if ((start < 0 && path.empty()) ||
        (!path.empty() && (path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos))) {
        match.why = "an empty name in the path";
        return match;
    }
    if (start >= 0) {
        match.found.push_back(start);
    } else {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].parent < 0) match.found.push_back(static_cast<int>(i));
    }
    bool atRoots = start < 0;
    std::string walked = start >= 0 ? planPath(objects, start) : std::string();
    while (!path.empty() || atRoots) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        std::vector<int> next;
        if (atRoots) {
            for (int i : match.found)
                if (objects[static_cast<size_t>(i)].name == part) next.push_back(i);
        } else {
            for (int i : match.found)
                for (int child : objects[static_cast<size_t>(i)].children)
                    if (objects[static_cast<size_t>(child)].name == part) next.push_back(child);
        }
        if (next.empty()) {
            match.found.clear();
            match.why = walked.empty() ? "no root object " + shortName(std::string(part))
                                       : "no object " + shortName(std::string(part)) + " under " + shortName(walked);
            return match;
        }
        walked += (walked.empty() ? "" : "/") + std::string(part);
        match.found = std::move(next);
        atRoots = false;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    if (match.found.size() > 1)
        match.why = "it names " + std::to_string(match.found.size()) + " objects; give them different names";
    return match;
}

}  // namespace sky
