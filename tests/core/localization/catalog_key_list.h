#pragma once

// Every catalogue key, the way screens use them: PLAIN(key) for a text, TEMPLATE1(key) and
// TEMPLATE2(key) for templates with one or two placeholders. Kept by hand on purpose: it is the
// reference the tables and the accessors are checked against.
#define VANTRO_CATALOG_KEYS(PLAIN, TEMPLATE1, TEMPLATE2) \
    PLAIN(alertCancel) PLAIN(alertOk) PLAIN(applyDiscountApply) PLAIN(applyDiscountCustom) \
    PLAIN(applyDiscountCustomDescription) TEMPLATE1(applyDiscountPercentDescription) \
    TEMPLATE1(applyDiscountPercentOff) PLAIN(applyDiscountSaveChanges) PLAIN(applyDiscountTitle) \
    PLAIN(callCenterAccept) PLAIN(callCenterAccepted) PLAIN(callCenterAcceptedSuccess) \
    PLAIN(callCenterAddress) PLAIN(callCenterAgent) PLAIN(callCenterAsap) PLAIN(callCenterBranchNotes) \
    TEMPLATE1(callCenterCancelledOrder) PLAIN(callCenterChanged) PLAIN(callCenterConflict) \
    PLAIN(callCenterCustomer) PLAIN(callCenterDelivery) PLAIN(callCenterEmpty) \
    PLAIN(callCenterInternalNotes) PLAIN(callCenterItems) PLAIN(callCenterLater) PLAIN(callCenterLive) \
    PLAIN(callCenterLoadFailure) PLAIN(callCenterMissingChannel) TEMPLATE1(callCenterMovedOrder) \
    TEMPLATE1(callCenterNewOrder) PLAIN(callCenterNoMatches) PLAIN(callCenterNoPaymentMethods) \
    PLAIN(callCenterNotFound) PLAIN(callCenterNow) PLAIN(callCenterPaymentSaid) PLAIN(callCenterPending) \
    PLAIN(callCenterPhone) PLAIN(callCenterPickup) PLAIN(callCenterPlace) PLAIN(callCenterPlacedSuccess) \
    PLAIN(callCenterPolling) PLAIN(callCenterReasonRequired) PLAIN(callCenterRetry) PLAIN(callCenterReturn) \
    PLAIN(callCenterReturnConfirm) PLAIN(callCenterReturnHint) PLAIN(callCenterReturnTitle) \
    PLAIN(callCenterReturnedSuccess) PLAIN(callCenterSearchHint) TEMPLATE1(callCenterUpdatedOrder) \
    PLAIN(closeCartClose) PLAIN(closeCartMessage) PLAIN(closeCartStay) PLAIN(closeCartTitle) \
    PLAIN(configFailureMessage) PLAIN(configFailureTitle) PLAIN(continueOffline) \
    PLAIN(deviceRegistrationButton) PLAIN(deviceRegistrationDeviceNameHint) \
    PLAIN(deviceRegistrationDeviceNameLabel) PLAIN(deviceRegistrationFailureMessage) \
    PLAIN(deviceRegistrationFailureTitle) PLAIN(deviceRegistrationSubtitle) PLAIN(deviceRegistrationTitle) \
    PLAIN(deviceRegistrationValidationMessage) PLAIN(favoritesDialogEmpty) PLAIN(favoritesDialogSearchHint) \
    PLAIN(favoritesSaveFailure) PLAIN(favoritesSaveSuccess) TEMPLATE1(forceUpdateMessage) \
    PLAIN(forceUpdateTitle) TEMPLATE1(heldOrderDeleteConfirmMessage) PLAIN(heldOrderDeleteConfirmTitle) \
    PLAIN(heldOrderDeleteFailure) PLAIN(heldOrderDeleteSuccess) PLAIN(heldOrdersEmpty) \
    PLAIN(historyAllStatus) TEMPLATE1(historyAmountRefunded) PLAIN(historyBack) PLAIN(historyColItem) \
    PLAIN(historyColNo) PLAIN(historyColPrice) PLAIN(historyColQty) PLAIN(historyColRefund) \
    PLAIN(historyColSubtotal) PLAIN(historyCurrency) PLAIN(historyFullyRefunded) TEMPLATE2(historyItemsQty) \
    TEMPLATE1(historyAmountRefundedMoney) TEMPLATE1(historyPartialAmountMoney) TEMPLATE2(historyPartialBannerMoney) \
    TEMPLATE2(historyRemainingSummaryMoney) \
    PLAIN(historyLoadFailure) TEMPLATE1(historyManyItemsRemaining) TEMPLATE1(historyMetaItems) PLAIN(historyOneItem) TEMPLATE1(historyOneItemQty) \
    PLAIN(historyOneItemRemaining) TEMPLATE1(historyPartialAmount) PLAIN(historyPartialBadge) \
    TEMPLATE2(historyPartialBanner) PLAIN(historyPrint) PLAIN(historyPrintUnavailable) \
    TEMPLATE1(historyQtyTotal) PLAIN(historyRefundAll) PLAIN(historyRefundConfirmAction) \
    TEMPLATE1(historyRefundConfirmBody) PLAIN(historyRefundConfirmTitle) PLAIN(historyRefundFailure) \
    PLAIN(historyRefundReasonHint) PLAIN(historyRefundRemaining) PLAIN(historyRefundSelected) \
    PLAIN(historyRefundSuccess) PLAIN(historyRefundableFailure) PLAIN(historyRefundedBadge) \
    PLAIN(historyRemainingLabel) TEMPLATE2(historyRemainingSummary) PLAIN(historyReprint) \
    PLAIN(historySearchHint) PLAIN(historySummaryNet) PLAIN(historySummaryOrders) \
    PLAIN(historySummaryRefund) PLAIN(historySummaryRevenue) PLAIN(historyTotalLabel) \
    PLAIN(holdOrderNameSubtitle) PLAIN(holdOrderNameTitle) PLAIN(homePlaceholderTitle) \
    TEMPLATE1(kitchenTicketCheckSection) PLAIN(kitchenTicketItem) PLAIN(kitchenTicketQuantity) \
    PLAIN(leaveAnyway) PLAIN(leaveOrderRunningMessage) PLAIN(leaveOrderRunningTitle) PLAIN(leaveWait) \
    PLAIN(missedPrintsDismiss) PLAIN(missedPrintsDone) PLAIN(missedPrintsLater) TEMPLATE2(missedPrintsMessage) \
    PLAIN(missedPrintsPrint) PLAIN(missedPrintsTitle) \
    PLAIN(loginButton) PLAIN(loginCompanyCodeHint) PLAIN(loginCompanyCodeLabel) PLAIN(loginFailureMessage) \
    PLAIN(loginFailureTitle) PLAIN(loginHidePassword) PLAIN(loginPasswordHint) PLAIN(loginPasswordLabel) \
    PLAIN(loginShowPassword) PLAIN(loginSubtitle) PLAIN(loginUserNameHint) PLAIN(loginUserNameLabel) \
    PLAIN(loginValidationMessage) PLAIN(loginWelcomeBack) PLAIN(logout) PLAIN(logoutConfirm) \
    PLAIN(logoutMessage) PLAIN(logoutTitle) PLAIN(miscItemDialogSubtitle) PLAIN(miscItemNameHint) \
    PLAIN(miscItemNameLabel) PLAIN(miscItemNameRequired) PLAIN(miscItemPriceHint) \
    PLAIN(miscItemPriceInvalid) PLAIN(miscItemPriceLabel) PLAIN(noInternetMessage) PLAIN(noInternetTitle) \
    PLAIN(notNow) PLAIN(offlineMode) PLAIN(offlineNotAvailableMessage) PLAIN(offlineNotAvailableTitle) \
    PLAIN(offlineUsernameButton) PLAIN(offlineUsernameSubtitle) PLAIN(offlineUsernameTitle) \
    TEMPLATE2(optionalUpdateSubtitle) PLAIN(optionalUpdateTitle) PLAIN(orderAdd) PLAIN(orderBack) \
    PLAIN(orderCartProductNotFound) PLAIN(orderCartSelectChannelToAdd) PLAIN(orderCategoryAll) \
    PLAIN(orderCategoryBurgers) PLAIN(orderCategoryDesserts) PLAIN(orderCategoryDrinks) \
    PLAIN(orderCategoryMore) PLAIN(orderCategoryPizzas) PLAIN(orderCategoryRoot) PLAIN(orderCategorySalads) \
    PLAIN(orderClearOrder) PLAIN(orderCurrentOrder) PLAIN(orderDiscount) PLAIN(orderDiscountAction) \
    PLAIN(orderDrawer) PLAIN(orderEditFavorites) PLAIN(orderExclTax) PLAIN(orderFavorite) \
    PLAIN(orderFavoritesEmpty) PLAIN(orderHold) PLAIN(orderHoldDuplicateName) PLAIN(orderHoldEmptyCart) \
    PLAIN(orderHoldFailure) PLAIN(orderHoldSuccess) PLAIN(orderInclTax) PLAIN(orderLanguageArabic) \
    PLAIN(orderLanguageEnglish) PLAIN(orderNavCallCenter) PLAIN(orderNavCmd) PLAIN(orderNavDashboard) \
    PLAIN(orderNavHeld) PLAIN(orderNavHistory) PLAIN(orderNavInventory) PLAIN(orderNavOrder) \
    PLAIN(orderNavReports) PLAIN(orderNavSaved) PLAIN(orderNavSupport) PLAIN(orderNavTables) \
    PLAIN(orderOpen) PLAIN(orderOpenCartNotEmpty) PLAIN(orderOpenFailure) TEMPLATE1(orderOrderMeta) \
    PLAIN(orderPaymentMethodConfirm) PLAIN(orderPaymentMethodSubtitle) PLAIN(orderPaymentMethodTitle) \
    PLAIN(orderPaymentMethodsEmpty) PLAIN(orderPlaceOrder) PLAIN(orderPlaceOrderEmptyCart) \
    PLAIN(orderPlaceOrderFailureMessage) PLAIN(orderPlaceOrderFailureTitle) \
    PLAIN(orderPlaceOrderQueuedMessage) PLAIN(orderPlaceOrderQueuedTitle) PLAIN(orderPlaceOrderSuccess) \
    PLAIN(orderPopular) PLAIN(orderReceiptCashier) PLAIN(orderReceiptNumber) PLAIN(orderReceiptPayment) \
    PLAIN(orderReceiptPrintFailed) PLAIN(orderReceiptSimulated) PLAIN(orderReceiptThankYou) \
    PLAIN(orderReceiptTitle) PLAIN(orderResultOrderId) PLAIN(orderResultStatus) \
    PLAIN(orderResultStatusFailed) PLAIN(orderResultStatusQueued) PLAIN(orderResultStatusSuccess) \
    PLAIN(orderSave) PLAIN(orderSaveDuplicateName) PLAIN(orderSaveEmptyCart) PLAIN(orderSaveFailure) \
    PLAIN(orderSaveSuccess) PLAIN(orderSearchMenuHint) PLAIN(orderSearchProductHint) \
    PLAIN(orderSelectCategoryHint) PLAIN(orderSelectPayment) PLAIN(orderSidebarCollapse) \
    PLAIN(orderSidebarExpand) PLAIN(orderSubtotal) TEMPLATE1(orderTax) TEMPLATE1(orderTaxIncluded) \
    PLAIN(orderTotal) PLAIN(orderUnhold) PLAIN(orderUnholdCartNotEmpty) PLAIN(orderUnholdFailure) \
    PLAIN(orderWelcomeBack) PLAIN(overridePriceAction) PLAIN(overridePriceSave) PLAIN(overridePriceSubtitle) \
    PLAIN(pendingOrdersSyncAction) PLAIN(pendingOrdersSyncFailure) TEMPLATE1(pendingOrdersSyncSubtitle) \
    PLAIN(pendingOrdersSyncTitle) TEMPLATE1(productAddWithPrice) PLAIN(productExtras) \
    TEMPLATE1(productFromPrice) PLAIN(productHasOptions) PLAIN(productPerItem) PLAIN(productSize) \
    TEMPLATE1(productUpdateWithPrice) PLAIN(reportsChartTitle) PLAIN(reportsColItems) PLAIN(reportsColOrder) PLAIN(reportsColQty) \
    PLAIN(reportsColStatus) PLAIN(reportsColTotal) PLAIN(reportsCsvLines) PLAIN(reportsDateFrom) PLAIN(reportsDateTo) \
    PLAIN(reportsDetailRefundCount) PLAIN(reportsDetailRefundable) PLAIN(reportsDetailRefunded) \
    PLAIN(reportsEmpty) PLAIN(reportsExportCsv) TEMPLATE2(reportsExportDone) \
    PLAIN(reportsExportFailed) TEMPLATE2(reportsExportProgress) PLAIN(reportsExportTitle) PLAIN(reportsLoadFailure) PLAIN(reportsNext) TEMPLATE2(reportsPageOf) \
    PLAIN(reportsPaymentCash) PLAIN(reportsPaymentMethod) PLAIN(reportsPrevious) PLAIN(reportsSearchHint) \
    PLAIN(reportsStatusAll) PLAIN(reportsStatusCancelled) PLAIN(reportsStatusCompleted) \
    PLAIN(reportsStatusDraft) PLAIN(reportsStatusPartiallyRefunded) PLAIN(reportsStatusRefunded) \
    PLAIN(reportsSummaryNet) PLAIN(reportsSummaryOrders) PLAIN(reportsSummaryRefund) \
    PLAIN(reportsSummaryRevenue) PLAIN(saveOrderNameConfirm) PLAIN(saveOrderNameHint) \
    PLAIN(saveOrderNameRequired) PLAIN(saveOrderNameSubtitle) PLAIN(saveOrderNameTitle) \
    PLAIN(savedOrderDelete) TEMPLATE1(savedOrderDeleteConfirmMessage) PLAIN(savedOrderDeleteConfirmTitle) \
    PLAIN(savedOrderDeleteFailure) PLAIN(savedOrderDeleteSuccess) PLAIN(savedOrderTabPlaceholder) \
    PLAIN(savedOrdersColItem) PLAIN(savedOrdersColNo) PLAIN(savedOrdersColPrice) PLAIN(savedOrdersColQty) \
    PLAIN(savedOrdersColSubtotal) PLAIN(savedOrdersEmpty) PLAIN(selectBranchContinue) \
    PLAIN(selectBranchEmptyMessage) PLAIN(selectBranchFailureMessage) PLAIN(selectBranchFailureTitle) \
    PLAIN(selectBranchSubtitle) PLAIN(selectBranchTitle) PLAIN(supportCall) PLAIN(supportDirect) \
    PLAIN(supportEmail) PLAIN(supportEmailLabel) PLAIN(supportFacebook) PLAIN(supportFacebookName) \
    PLAIN(supportHours) PLAIN(supportInstagram) PLAIN(supportInstagramHandle) PLAIN(supportLinkFailure) \
    PLAIN(supportOnline) PLAIN(supportPhone) PLAIN(supportSocial) PLAIN(supportSubtitle) PLAIN(supportTitle) \
    PLAIN(supportUrgentBody) PLAIN(supportUrgentQuestion) PLAIN(supportWhatsapp) \
    PLAIN(supportWhatsappNumber) PLAIN(syncProgressDownloading) \
    TEMPLATE2(syncProgressDownloadingSize) PLAIN(syncProgressLoading) PLAIN(syncProgressReading) \
    TEMPLATE2(syncProgressSaving) PLAIN(tryAgain) PLAIN(update) PLAIN(updateNow) \
    TEMPLATE1(connectionBackMessage) PLAIN(connectionBackSignIn) PLAIN(connectionBackTitle) \
    TEMPLATE1(offlineSessionMarker) TEMPLATE1(offlineSignInExpired) PLAIN(offlineSignInFailureTitle) \
    TEMPLATE1(offlineSignInLocked) PLAIN(offlineSignInOtherCompany) PLAIN(offlineSignInSubtitle) \
    PLAIN(offlineSignInWrongCredentials) \
    PLAIN(supportActivityEmpty) PLAIN(supportActivityTitle) PLAIN(waitingOrderOtherBranch) PLAIN(waitingOrderQueued) PLAIN(waitingOrderRefused) PLAIN(waitingOrderSending) PLAIN(waitingOrdersColItems) PLAIN(waitingOrdersColReason) PLAIN(waitingOrdersColState) PLAIN(waitingOrdersColTakenBy) PLAIN(waitingOrdersColTime) PLAIN(waitingOrdersColTotal) PLAIN(waitingOrdersEmpty) PLAIN(waitingOrdersLoadFailure) PLAIN(waitingOrdersRetry) PLAIN(waitingOrdersSetAside) PLAIN(waitingOrdersSetAsideMessage) PLAIN(waitingOrdersSetAsideTitle) PLAIN(waitingOrdersSubtitle) PLAIN(waitingOrdersTitle) PLAIN(waitingOrdersView)
