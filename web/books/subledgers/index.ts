export { readLoanForm, DEFAULT_LOAN_RATE_BPS, DEFAULT_LOAN_TENURE_MONTHS, type LoanFormInput, type LoanRequestBody } from './loanForm';
export { isRegisteredParty, partyKindLabel, type PartyRole } from './parties';
export { fixedAssetFormError, recordFixedAsset, SHOP_EQUIPMENT_CATEGORY, type FixedAssetInput, type FixedAssetKeys } from './fixedAssetFlow';
export { PartiesView } from './PartiesView';
export { BankView } from './BankView';
export { FixedAssetsView, DepreciationView } from './AssetsViews';
export { LoansView } from './LoansView';
