/*
 * Packs one product list into lower-case text buffers, hash tables for codes and names, and
 * channel lists, then answers by product position. The constructor fills the buffers while walking
 * the products, inverts the shared-text lists, and fills the code and name tables last, because
 * their keys are views into the finished buffers. A text search scans the buffers and maps each
 * hit back to its piece through the sorted start offsets; a shared piece then leads to the
 * products using it. Exact codes and names go through lookUp instead.
 */
#include "domain/catalog/product_search_index.h"

#include "domain/catalog/bilingual.h"

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Selects the eight-wide search in findFrom; without it the plain loop there does all the work.
#define VANTRO_SEARCH_SSE2 1
#endif

namespace {
// Ends every field. A needle holding it could match across two fields, so such a needle is
// answered by the products themselves.
constexpr char16_t kSeparator = 0x001F;

// Has to fold codes exactly as the product entity does, or the tables would disagree with its
// exact look-ups.
QString normalizedIndexCode(const std::optional<QString> &code)
{
    return code ? code->trimmed().toLower() : QString();
}

void appendField(QString &text, const QString &field)
{
    text += field;
    text += QChar(kSeparator);
}

// A missing field adds nothing, not even a separator.
void appendField(QString &text, const std::optional<QString> &field)
{
    if (field)
        appendField(text, *field);
}

// Lets the constructor skip a product code that a variant repeats. The raw codes are compared, so
// "A1" and "a1" are both kept, which costs a little space but changes no answer.
bool sameAsAVariant(const std::optional<QString> &code, const QList<ProductVariantEntity> &variants,
                    std::optional<QString> ProductVariantEntity::*field)
{
    return std::any_of(variants.cbegin(), variants.cend(),
                       [&](const ProductVariantEntity &variant) { return variant.*field == code; });
}

// First place at or after `from` where `needle` starts in text[0, size), or -1.
qsizetype findFrom(const char16_t *text, qsizetype size, qsizetype from, const char16_t *needle, qsizetype needleSize)
{
    // A needle longer than the text makes this negative, so both loops are skipped and the result
    // is -1. The needle itself must not be empty, since its first unit is read.
    const qsizetype lastStart = size - needleSize;
    const auto matchesAt = [&](qsizetype at) {
        for (qsizetype k = 0; k < needleSize; ++k) {
            if (text[at + k] != needle[k])
                return false;
        }
        return true;
    };
    qsizetype at = from;
#ifdef VANTRO_SEARCH_SSE2
    // Eight starting places at a time, filtered on the needle's first three code units.
    const auto unit = [&](qsizetype k) { return _mm_set1_epi16(static_cast<short>(needle[std::min(k, needleSize - 1)])); };
    // For needles shorter than three units, the index is capped at the last unit to avoid reading
    // past the needle; the surplus vectors are not used below.
    const __m128i first = unit(0);
    const __m128i second = unit(1);
    const __m128i third = unit(2);
    const auto load = [&](qsizetype offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + offset));
    };
    // Reads text[at, at + 10); every starting place tested lies at or before lastStart.
    for (; at + 10 <= size && at + 7 <= lastStart; at += 8) {
        // Lane i stands for the starting place at + i, and stays set only while each compared
        // needle unit equals the text unit at the same distance from that place.
        __m128i hits = _mm_cmpeq_epi16(load(0), first);
        if (needleSize > 1)
            hits = _mm_and_si128(hits, _mm_cmpeq_epi16(load(1), second));
        if (needleSize > 2)
            hits = _mm_and_si128(hits, _mm_cmpeq_epi16(load(2), third));
        // The mask has one bit per byte, so two per lane. A hit in lane 3 alone sets bits 6 and 7;
        // countr_zero gives 6, and half of that makes the candidate at + 3.
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask != 0) {
            const qsizetype candidate = at + std::countr_zero(mask) / 2;
            if (matchesAt(candidate))
                return candidate;
            mask &= mask - 1;
            mask &= mask - 1; // two mask bits per code unit
        }
    }
#endif
    // Takes the remaining starting places one by one, going on from wherever the wide loop
    // stopped.
    for (; at <= lastStart; ++at) {
        if (text[at] == needle[0] && matchesAt(at))
            return at;
    }
    return -1;
}

// Relies on positions arriving in ascending order for each key: a repeat from the same product is
// then either the position in `first` or the latest one in `more`. A key added at 4, 4, 9, 9 ends
// as 4 in `first` and a single 9 in `more`. Only the view is stored, so the text behind the key
// must outlive the tables and stay in place.
void insert(QHash<QStringView, qsizetype> &first, QMultiHash<QStringView, qsizetype> &more, QStringView key,
            qsizetype position)
{
    if (key.isEmpty())
        return;
    const auto known = first.constFind(key);
    if (known == first.cend()) {
        first.insert(key, position);
        return;
    }
    if (*known == position)
        return;
    const auto later = more.constFind(key); // the most recent one
    if (later != more.cend() && *later == position)
        return;
    more.insert(key, position);
}
} // namespace

ProductSearchIndex::ProductSearchIndex(const QList<MenuProductEntity> &products)
    : m_products(products)
{
    const qsizetype count = products.size();
    m_entries.resize(count);
    m_commonStarts.reserve(count + 1);
    m_common.reserve(count * 100);
    m_firstById.reserve(count);
    m_codes.reserve(count * 64);
    m_channels.reserve(count * 2);

    // Keeps an offset instead of a view, because appending to m_codes can move its buffer and
    // would leave earlier views dangling.
    struct PendingCode
    {
        qsizetype offset;
        qsizetype size;
        qsizetype position;
        bool barcode;
    };
    std::vector<PendingCode> codes;
    codes.reserve(static_cast<std::size_t>(count) * 8);
    // Codes are joined without separators, since each is later cut out by its exact offset and
    // size.
    const auto addCode = [&](const QString &code, qsizetype position, bool barcode) {
        if (code.isEmpty())
            return;
        codes.push_back(PendingCode{m_codes.size(), code.size(), position, barcode});
        m_codes += code;
    };

    // Shared texts by their original form, so each distinct one is lower-cased once.
    QHash<QString, int> sharedIds;
    // Links a text to the current product in one language, storing the text itself only the first
    // time. The original casing is the key, so "Tea" and "TEA" become two entries with the same
    // lower-cased content.
    const auto share = [&](const QString &text, int language) {
        if (text.isEmpty())
            return;
        auto known = sharedIds.constFind(text);
        if (known == sharedIds.cend()) {
            // The id is the count before the append below, so it is also the index of the text's
            // own start offset.
            known = sharedIds.insert(text, static_cast<int>(m_sharedStarts.size()));
            m_sharedStarts.append(m_shared.size());
            appendField(m_shared, text.toLower());
        }
        QList<int> &ids = m_productTexts[language];
        // Looks only at the ids added for the current product, so a text used both as description
        // and as variant name is listed once. This needs the product's start to be appended to
        // m_productTextStarts before share is called.
        const auto mine = ids.cbegin() + m_productTextStarts[language].last();
        if (std::find(mine, ids.cend(), *known) == ids.cend())
            ids.append(*known);
    };

    const QString languages[2] = {QStringLiteral("ar"), QStringLiteral("en")};
    QString raw;
    for (qsizetype position = 0; position < count; ++position) {
        const MenuProductEntity &product = products.at(position);
        Entry &entry = m_entries[position];
        entry.id = product.id;
        entry.categoryId = product.categoryId;
        entry.favorite = product.isFavorite;
        // QHash::insert would replace the earlier position, so a repeated id must not be inserted
        // again.
        if (!m_firstById.contains(product.id))
            m_firstById.insert(product.id, position);

        // Names, SKUs and barcodes. Names are lower-cased on their own so their place is known;
        // lower-casing works character by character, so the rest goes in one piece.
        m_commonStarts.append(m_common.size());
        const QString nameAr = product.nameAr.toLower();
        const QString nameEn = product.nameEn.toLower();
        // Sizes are taken from the lower-cased names, as lower-casing can change a text's length.
        entry.nameAr = m_common.size();
        entry.nameArSize = nameAr.size();
        appendField(m_common, nameAr);
        entry.nameEn = m_common.size();
        entry.nameEnSize = nameEn.size();
        appendField(m_common, nameEn);
        // Empties the scratch string but keeps its allocation for the next product.
        raw.resize(0);
        if (!sameAsAVariant(product.sku, product.variants, &ProductVariantEntity::sku))
            appendField(raw, product.sku);
        if (!sameAsAVariant(product.barcode, product.variants, &ProductVariantEntity::barcode))
            appendField(raw, product.barcode);
        for (const ProductVariantEntity &variant : product.variants) {
            appendField(raw, variant.sku);
            appendField(raw, variant.barcode);
        }
        // The separators come through lower-casing unchanged, so the fields stay apart.
        m_common += raw.toLower();

        // Description, category label and variant names in each language.
        for (int i = 0; i < 2; ++i) {
            m_productTextStarts[i].append(m_productTexts[i].size());
            share(pickBilingual(product.descriptionAr, product.descriptionEn, languages[i]), i);
            share(pickBilingual(product.categoryLabelAr, product.categoryLabelEn, languages[i]), i);
            for (const ProductVariantEntity &variant : product.variants) {
                if (const std::optional<QString> name = variant.localizedName(languages[i]))
                    share(*name, i);
            }
        }

        // Codes: a product's own code only answers through its default variant, so it needs variants.
        const QString productBarcode = normalizedIndexCode(product.barcode);
        bool zeroBarcode = false;
        for (const ProductVariantEntity &variant : product.variants) {
            const QString barcode = normalizedIndexCode(variant.barcode);
            zeroBarcode = zeroBarcode || barcode == u"0";
            addCode(barcode, position, true);
            addCode(normalizedIndexCode(variant.sku), position, false);
        }
        if (!product.variants.isEmpty()) {
            addCode(productBarcode, position, true);
            addCode(normalizedIndexCode(product.sku), position, false);
            entry.miscBarcode = zeroBarcode || productBarcode == u"0";
        } else {
            // Without variants, barcode "0" counts only together with a zero price; with variants
            // the barcode alone is enough.
            entry.miscBarcode = productBarcode == u"0" && product.price == 0.0;
        }

        // Channels: with variants, those on which one of them is sold; without, the product's own.
        entry.channels = m_channels.size();
        const auto addChannels = [&](const QList<ProductChannelPriceEntity> &prices) {
            if (prices.isEmpty()) {
                // One variant without channel prices sets this for the whole product, whatever its
                // other variants list.
                entry.soldEverywhere = true;
                return;
            }
            for (qsizetype k = 0; k < prices.size(); ++k) {
                const ProductChannelPriceEntity &price = prices.at(k);
                // Only the first entry of a channel counts.
                const bool firstOfChannel =
                    std::none_of(prices.cbegin(), prices.cbegin() + k,
                                 [&](const ProductChannelPriceEntity &other) { return other.channelId == price.channelId; });
                // While a product is being processed its channels run to the end of m_channels, so
                // this search covers just its own and stores a channel sold by several variants
                // once.
                const auto known = m_channels.cbegin() + entry.channels;
                // An unavailable or unpriced first entry rules the channel out for this list, even
                // if a later entry for it would qualify. Another variant's list can still add the
                // channel.
                if (firstOfChannel && price.available && price.price
                    && std::find(known, m_channels.cend(), price.channelId) == m_channels.cend()) {
                    m_channels.append(price.channelId);
                }
            }
        };
        if (product.variants.isEmpty())
            addChannels(product.channelPrices);
        for (const ProductVariantEntity &variant : product.variants)
            addChannels(variant.channelPrices);
        entry.channelCount = m_channels.size() - entry.channels;
    }
    // The end entries let the last piece be read like the others: pieces of 5 and 3 units give the
    // starts 0, 5, 8.
    m_commonStarts.append(m_common.size());
    m_sharedStarts.append(m_shared.size());

    // For each shared text, the products using it (in order), per language.
    for (int i = 0; i < 2; ++i) {
        m_productTextStarts[i].append(m_productTexts[i].size());
        QList<qsizetype> &starts = m_textProductStarts[i];
        // A counting sort: each count is kept one slot late, so that the running sum turns counts
        // into start offsets. Texts used 2, 0 and 3 times give 0, 2, 0, 3 and then 0, 2, 2, 5.
        starts.fill(0, m_sharedStarts.size());
        for (int id : std::as_const(m_productTexts[i]))
            ++starts[id + 1];
        for (qsizetype k = 1; k < starts.size(); ++k)
            starts[k] += starts[k - 1];
        // The copy provides the write cursors, as the starts themselves must survive for the
        // searches. Walking the products in order leaves each text's products ascending.
        QList<qsizetype> next = starts;
        m_textProducts[i].resize(m_productTexts[i].size());
        for (qsizetype position = 0; position < count; ++position) {
            for (qsizetype k = m_productTextStarts[i].at(position); k < m_productTextStarts[i].at(position + 1); ++k)
                m_textProducts[i][next[m_productTexts[i].at(k)]++] = static_cast<int>(position);
        }
    }

    // The buffers are complete: the tables can now point into them.
    for (const PendingCode &code : codes) {
        // The pending codes are in product order, which gives insert the ascending positions it
        // relies on.
        Table &table = code.barcode ? m_barcodes : m_skus;
        insert(table.first, table.more, QStringView(m_codes).sliced(code.offset, code.size), code.position);
    }
    for (qsizetype position = 0; position < count; ++position) {
        const Entry &entry = m_entries.at(position);
        // A product whose two names are equal is entered once, because insert drops the repeated
        // position.
        insert(m_names.first, m_names.more, QStringView(m_common).sliced(entry.nameAr, entry.nameArSize), position);
        insert(m_names.first, m_names.more, QStringView(m_common).sliced(entry.nameEn, entry.nameEnSize), position);
    }
}

bool ProductSearchIndex::isFor(const QList<MenuProductEntity> &products) const
{
    // Comparing addresses works because m_products keeps the shared data alive: a list modified
    // after indexing detaches to another buffer. A separately built list with equal contents is
    // therefore not recognised.
    return products.size() == m_products.size() && products.constData() == m_products.constData();
}

QList<qsizetype> ProductSearchIndex::lookUp(const Table &table, QStringView key)
{
    const qsizetype first = table.first.value(key, -1);
    if (first < 0)
        return {};
    // values() returns the latest insertion first and the earliest position is added behind them,
    // so sorting is needed: 12, 9, 4 becomes 4, 9, 12.
    QList<qsizetype> positions = table.more.values(key);
    positions.append(first);
    std::sort(positions.begin(), positions.end());
    return positions;
}

// Reports a piece at most once, however often the needle occurs in it. The needle must be
// non-empty and free of separators, so that a hit cannot reach into the next piece.
template<typename Found>
void ProductSearchIndex::scan(const QString &text, const QList<qsizetype> &starts, QStringView needle, Found found)
{
    const auto *data = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *wanted = reinterpret_cast<const char16_t *>(needle.utf16());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = findFrom(data, text.size(), from, wanted, needle.size());
        if (at < 0)
            return;
        // The piece holding the hit; the search goes on at the next piece.
        const qsizetype piece = std::upper_bound(starts.cbegin(), starts.cend(), at) - starts.cbegin() - 1;
        // With starts 0, 5, 8 and a hit at 6, upper_bound stops at index 2, so piece 1 is reported
        // and the search resumes at 8.
        found(piece);
        from = starts.at(piece + 1);
    }
}

QList<qsizetype> ProductSearchIndex::matching(const QString &needle, QStringView language) const
{
    QList<qsizetype> result;
    if (needle.contains(QChar(kSeparator))) {
        const QString code = language.toString();
        for (qsizetype position = 0; position < m_products.size(); ++position) {
            if (m_products.at(position).containsSearchText(needle, code))
                result.append(position);
        }
        return result;
    }
    // One bit per product merges repeated hits and yields ascending positions without sorting. The
    // size is rounded up, so 65 products take two words.
    std::vector<quint64> hits(static_cast<std::size_t>((m_products.size() + 63) / 64), 0);
    const auto mark = [&](qsizetype position) {
        // Position 70 is bit 6 of word 1.
        hits[static_cast<std::size_t>(position / 64)] |= quint64(1) << (position % 64);
    };
    scan(m_common, m_commonStarts, needle, mark);
    const int i = slot(language);
    // A shared text counts only for products that use it in the requested language; if it belongs
    // to the other language alone, its range here is empty.
    scan(m_shared, m_sharedStarts, needle, [&](qsizetype text) {
        for (qsizetype k = m_textProductStarts[i].at(text); k < m_textProductStarts[i].at(text + 1); ++k)
            mark(m_textProducts[i].at(k));
    });
    for (std::size_t word = 0; word < hits.size(); ++word) {
        // Clearing the lowest set bit each round visits the positions in ascending order; bit 6 of
        // word 1 gives back 70.
        for (quint64 bits = hits[word]; bits != 0; bits &= bits - 1)
            result.append(static_cast<qsizetype>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
    return result;
}

// Tests a single product on the same pieces and with the same separator rule as matching, so the
// two have to be changed together.
bool ProductSearchIndex::contains(qsizetype position, const QString &needle, QStringView language) const
{
    if (needle.contains(QChar(kSeparator)))
        return m_products.at(position).containsSearchText(needle, language.toString());
    const auto piece = [&](const QString &text, const QList<qsizetype> &starts, qsizetype k) {
        return QStringView(text).sliced(starts.at(k), starts.at(k + 1) - starts.at(k));
    };
    if (piece(m_common, m_commonStarts, position).contains(needle))
        return true;
    const int i = slot(language);
    for (qsizetype k = m_productTextStarts[i].at(position); k < m_productTextStarts[i].at(position + 1); ++k) {
        if (piece(m_shared, m_sharedStarts, m_productTexts[i].at(k)).contains(needle))
            return true;
    }
    return false;
}

// An empty name gives way to the other language's name. The returned view points into m_common and
// is valid only as long as the index exists.
QStringView ProductSearchIndex::lowerLocalizedName(qsizetype position, QStringView language) const
{
    const Entry &entry = m_entries.at(position);
    const QStringView ar = QStringView(m_common).sliced(entry.nameAr, entry.nameArSize);
    const QStringView en = QStringView(m_common).sliced(entry.nameEn, entry.nameEnSize);
    if (slot(language) == 0)
        return ar.isEmpty() ? en : ar;
    return en.isEmpty() ? ar : en;
}

bool ProductSearchIndex::isAvailableFor(qsizetype position, std::optional<int> channelId) const
{
    // Comes before the soldEverywhere check, so that a missing channel gives false even for a
    // product without channel prices.
    if (!channelId)
        return false;
    const Entry &entry = m_entries.at(position);
    if (entry.soldEverywhere)
        return true;
    // The search must stop after channelCount entries, because the next product's channels follow
    // directly in the same list.
    const auto begin = m_channels.cbegin() + entry.channels;
    return std::find(begin, begin + entry.channelCount, *channelId) != begin + entry.channelCount;
}
