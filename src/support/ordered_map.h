/*
 * Keeps the pairs in a vector, in order, and beside it a hash table from each key to its position
 * there. Lookups go through the table and then index the vector, while iteration and comparison
 * use the vector alone. The two must agree after every change, so adding, erasing and clearing
 * update both.
 */
#pragma once
// Insertion-ordered map. The game's tables, the inventory and the overlay merge all
// depend on order: assigning an existing key keeps its place, erasing and re-inserting
// moves it to the end.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn {

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> init) {
        for (const auto& kv : init) set(kv.first, kv.second);
    }

    // Inserts at the end, or replaces the content of an existing key in place.
    V& set(const K& key, V value) {
        auto it = _index.find(key);
        if (it != _index.end()) {
            _entries[it->second].second = std::move(value);
            return _entries[it->second].second;
        }
        // The size before the append is the new entry's position: with two entries held, the third
        // key is indexed as 2. Appending first would record 3, one past its place.
        _index.emplace(key, _entries.size());
        _entries.emplace_back(key, std::move(value));
        return _entries.back().second;
    }

    // Default-constructs a missing key at the end.
    V& operator[](const K& key) {
        auto it = _index.find(key);
        if (it != _index.end()) return _entries[it->second].second;
        return set(key, V{});
    }

    bool contains(const K& key) const { return _index.count(key) != 0; }

    // The pointer leads into the vector: a later insertion may move the values and leave it
    // dangling, and an erase may shift another value into its place.
    V* find(const K& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    const V* find(const K& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }

    V& at(const K& key) {
        if (V* v = find(key)) return *v;
        throw std::out_of_range("OrderedMap::at");
    }
    const V& at(const K& key) const {
        if (const V* v = find(key)) return *v;
        throw std::out_of_range("OrderedMap::at");
    }

    bool erase(const K& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        const std::size_t pos = it->second;
        _index.erase(it);
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(pos));
        // Entries behind the gap have moved down by one, so their positions are rewritten. Erasing
        // b from a, b, c leaves c at 1 instead of 2.
        for (std::size_t i = pos; i < _entries.size(); ++i) _index[_entries[i].first] = i;
        return true;
    }

    void clear() {
        _entries.clear();
        _index.clear();
    }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(_entries.size());
        for (const auto& kv : _entries) out.push_back(kv.first);
        return out;
    }

    // The key of an entry can be changed through this iterator, but must not be: _index would
    // still hold the old one.
    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    const value_type& entryAt(std::size_t i) const { return _entries.at(i); }
    value_type& entryAt(std::size_t i) { return _entries.at(i); }

    // Order counts: the same pairs inserted in another order compare unequal.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }

private:
    std::vector<value_type> _entries;
    std::unordered_map<K, std::size_t, Hash> _index;
};

}  // namespace vorn
