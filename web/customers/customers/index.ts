export * from './customerLabel';
export { CustomersListPage, type CustomerListRow } from './CustomersListPage';
export { CustomerProfilePage } from './CustomerProfilePage';
export { TopCustomersPage } from './TopCustomersPage';
