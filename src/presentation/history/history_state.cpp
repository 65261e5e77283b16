/*
 * Builds the next history page state from the current one and a patch: copyWith copies the whole
 * state, then overwrites just the fields the patch sets, leaving the original untouched.
 */
#include "presentation/history/history_state.h"

namespace {

template<typename T>
void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

} // namespace

HistoryState HistoryState::copyWith(const HistoryStatePatch &patch) const
{
    HistoryState next = *this;
    take(next.status, patch.status);
    // take can't serve here: the field is itself optional, so T would be deduced in two ways. With
    // no clear flag, a patch can replace the page data but not empty it.
    if (patch.pageData)
        next.pageData = patch.pageData;
    take(next.search, patch.search);
    if (patch.clearStatus)
        next.filterStatus.reset();
    else if (patch.filterStatus)
        next.filterStatus = patch.filterStatus;
    take(next.page, patch.page);
    take(next.lastPage, patch.lastPage);
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    else if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    // Sets and maps are replaced whole, not merged, so a patch must also carry the entries to
    // keep.
    take(next.expandedOrderNumbers, patch.expandedOrderNumbers);
    take(next.refundables, patch.refundables);
    take(next.refundableLoading, patch.refundableLoading);
    take(next.refundableErrors, patch.refundableErrors);
    take(next.selectedItemIds, patch.selectedItemIds);
    if (patch.clearRefunding)
        next.refundingOrderNumber.reset();
    else if (patch.refundingOrderNumber)
        next.refundingOrderNumber = patch.refundingOrderNumber;
    if (patch.notice)
        next.notice = patch.notice;
    return next;
}
