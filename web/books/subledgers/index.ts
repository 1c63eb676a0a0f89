export { readLoanForm, DEFAULT_LOAN_RATE_BPS, DEFAULT_LOAN_TENURE_MONTHS, type LoanFormInput, type LoanRequestBody } from './loanForm';
