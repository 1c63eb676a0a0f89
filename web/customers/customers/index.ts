export * from './customerLabel';
export { CustomersListPage, type CustomerListRow } from './CustomersListPage';
export { CustomerProfilePage } from './CustomerProfilePage';
export { TopCustomersPage } from './TopCustomersPage';
export { MembersPage } from './MembersPage';
export * from './memberSale';
export * from './membershipSale';
