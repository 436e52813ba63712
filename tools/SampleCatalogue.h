#pragma once

#include <array>
#include <span>

// What the sample data of a program folder is made of: the goods of a small hardware store, the
// makers of each category with their countries, and the partners of its invoices. Texts are UTF-8
// and fit the tables (Windows-1251, at most 255 characters).
namespace SampleCatalogue {

// Every category has as many makers as the others, so a stock record's maker is picked by a number.
inline constexpr int makersPerCategory = 4;

struct Maker {
    const char *firma;
    const char *strana;
};

struct Goods {
    const char *section;  // Podgroup
    const char *name;     // Grup, before its variant
    const char *variants; // sizes or kinds, separated by '|'; each makes goods of its own
    double price;         // of the first variant; each further one costs a little more
};

struct Category {
    const char *name;          // Name
    const char *articlePrefix; // of the article numbers of its goods
    std::array<Maker, makersPerCategory> makers;
    std::span<const Goods> goods;
};

std::span<const Category> categories();

// The partners of the invoices: receipts come from suppliers into a store of ours, shipments go
// from a store to customers.
std::span<const char *const> suppliers();
std::span<const char *const> customers();
std::span<const char *const> stores();

} // namespace SampleCatalogue
