/*
 * Reads item records from JSON and keeps the inventory list. addItem merges by id, so removeItem
 * and amountOf can stop at the first match.
 */
#include "kits/character/item_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/math/math.h"

namespace sky {

bool FieldCodec<InventoryItem>::read(const Json& j, InventoryItem& out, FieldReader& r) {
    // contains() is false for anything but an object, so this line can run before the is_object
    // check below.
    const std::optional<int> amount = j.contains("amount") ? jsonInt32(j["amount"]) : 1;
    const bool amountOk = amount && *amount >= 1;
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer() || !j.contains("name") ||
        !j["name"].is_string() || !amountOk) {
        r.fail(expected);
        return false;
    }
    // Filled on the side, so that an id that fails to read leaves `out` untouched.
    InventoryItem item;
    if (!FieldCodec<int>::read(j["id"], item.id, r)) return false;
    item.name = j["name"].get<std::string>();
    item.amount = *amount;
    out = std::move(item);
    return true;
}

void ItemManager::addItem(const InventoryItem& item) {
    if (item.amount < 1) {
        Log::error(object().path() + ": cannot add " + std::to_string(item.amount) + " of item " +
                   std::to_string(item.id) + " \"" + item.name + "\"");
        return;
    }
    // Adding 5 to a held 2 of the same id makes 7 in the existing record; the sum saturates
    // instead of overflowing.
    auto held = std::find_if(items.begin(), items.end(), [&](const InventoryItem& i) { return i.id == item.id; });
    if (held == items.end())
        items.push_back(item);
    else
        held->amount = saturatingAdd(held->amount, item.amount);
}

bool ItemManager::removeItem(int id, int amount) {
    auto held = std::find_if(items.begin(), items.end(), [&](const InventoryItem& i) { return i.id == id; });
    // All refusals come before the first change: taking 4 from a held 3 returns false and leaves
    // 3.
    if (amount < 1 || held == items.end() || held->amount < amount) return false;
    held->amount -= amount;
    // Erasing at zero keeps used-up items out of the list.
    if (held->amount == 0) items.erase(held);
    return true;
}

int ItemManager::amountOf(int id) const {
    for (const InventoryItem& i : items)
        if (i.id == id) return i.amount;
    return 0;
}

void ItemManager::describe(Schema<ItemManager>& s) { s.field("items", &ItemManager::items); }

}  // namespace sky
