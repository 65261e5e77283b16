/*
 * Builds each new state by laying a patch over a copy of the current one, and reduces a state to
 * its backend filter.
 */
#include "presentation/reports/order_history_state.h"

namespace {
// Absent already means "keep" in a patch, so emptying an optional field needs the separate flag.
template<typename T>
void apply(std::optional<T> &field, const std::optional<T> &value, bool clear)
{
    if (clear)
        field.reset();
    else if (value)
        field = value;
}
} // namespace

OrderHistoryState OrderHistoryState::copyWith(const OrderHistoryStatePatch &patch) const
{
    OrderHistoryState next = *this;
    if (patch.status)
        next.status = *patch.status;
    // With no clear flag, loaded page data can be replaced by a patch but not emptied.
    apply(next.pageData, patch.pageData, false);
    if (patch.search)
        next.search = *patch.search;
    apply(next.filterStatus, patch.filterStatus, patch.clearStatus);
    apply(next.paymentMethodId, patch.paymentMethodId, patch.clearPaymentMethod);
    if (patch.paymentMethods)
        next.paymentMethods = *patch.paymentMethods;
    apply(next.dateFrom, patch.dateFrom, patch.clearDateFrom);
    apply(next.dateTo, patch.dateTo, patch.clearDateTo);
    if (patch.page)
        next.page = *patch.page;
    if (patch.lastPage)
        next.lastPage = *patch.lastPage;
    apply(next.errorMessage, patch.errorMessage, patch.clearErrorMessage);
    return next;
}

ReportFilter OrderHistoryState::query() const
{
    const QString trimmed = search.trimmed();
    // Values follow ReportFilter's declaration order; swapping the two dates would still compile.
    return {trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), filterStatus, dateFrom, dateTo,
            paymentMethodId};
}
