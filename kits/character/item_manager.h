#pragma once
// The hero's inventory: item records by id, each with a name and an amount.
#include <string>
#include <vector>

#include "engine/core/schema.h"

namespace sky {

/// One kind of item and how many of it. Scene files write {"id": 3, "name": "Key", "amount": 1};
/// "amount" may be left out (1).
struct InventoryItem {
    int id = 0;
    std::string name;
    int amount = 1;
    bool operator==(const InventoryItem&) const = default;
};

template <>
struct FieldCodec<InventoryItem> {
    static constexpr const char* expected = "an item {\"id\": whole number, \"name\": text, \"amount\": whole number above 0}";
    static bool read(const Json& j, InventoryItem& out, FieldReader& r);
};

class ItemManager : public Component {
public:
    /// Held items in the order they were first added; each id appears once.
    std::vector<InventoryItem> items;

    /// Adds the item at once: a new record, or its amount onto the record of the same id (whose
    /// name stays). An amount below 1 adds nothing and logs an error.
    void addItem(const InventoryItem& item);
    /// Takes `amount` of the item away; the record goes when none is left. False, changing
    /// nothing, when fewer are held or the amount is below 1.
    bool removeItem(int id, int amount);
    /// How many of the item are held (0 when none).
    int amountOf(int id) const;

    static void describe(Schema<ItemManager>& s);
};

}  // namespace sky
