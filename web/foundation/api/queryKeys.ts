/**
 * Query keys. Every key begins with "org" and the organisation, so dropping ["org", id] drops that
 * organisation's whole cache and no answer of one organisation is ever shown for another.
 */

type Id = string;
/** A list filter (text or object); lists without one share the key word "default". */
type Filter = unknown;

const org = (orgId: Id) => ['org', orgId] as const;
const orDefault = (filter: Filter) => filter ?? 'default';

const under =
  (...words: string[]) =>
  (orgId: Id) =>
    [...org(orgId), ...words] as const;

const project = (orgId: Id, projectId: Id) => [...org(orgId), 'project', projectId] as const;
const projectPart = (part: string) => (orgId: Id, projectId: Id) => [...project(orgId, projectId), part] as const;

const shop = (orgId: Id) => [...org(orgId), 'shop'] as const;
const shopList = (word: string) => (orgId: Id, filter?: Filter) => [...shop(orgId), word, orDefault(filter)] as const;
const shopPlain = (word: string) => (orgId: Id) => [...shop(orgId), word] as const;

const staff = (orgId: Id) => [...org(orgId), 'staff'] as const;
const service = (orgId: Id) => [...org(orgId), 'service'] as const;
const withOptionalId = (word: string) => (orgId: Id, id?: Id) =>
  (id === undefined ? [...service(orgId), word] : [...service(orgId), word, id]) as readonly unknown[];
const books = (orgId: Id) => [...org(orgId), 'books'] as const;

export const queryKeys = {
  org,
  dashboard: under('dashboard'),
  projects: under('projects'),
  members: under('members'),
  notifications: under('notifications'),
  organization: under('organization'),
  projectsMergeList: under('projects', 'merge-list'),
  notificationsUnread: under('notifications', 'unread-count'),

  project,
  projectSummary: projectPart('summary'),
  projectPartners: projectPart('partners'),
  projectPartnersMeta: projectPart('partners-meta'),
  projectExpenses: projectPart('expenses'),
  projectPayments: projectPart('payments'),
  projectVendors: projectPart('vendors'),
  projectDocuments: projectPart('documents'),
  projectInvoices: projectPart('invoices'),
  projectActivity: projectPart('activity'),
  projectVendorLedger: (orgId: Id, projectId: Id, vendorId: Id) =>
    [...project(orgId, projectId), 'vendor', vendorId] as const,

  staff: {
    all: staff,
    list: (orgId: Id, filter?: Filter) => [...staff(orgId), 'list', filter ?? 'all'] as const,
    attendance: (orgId: Id, date: string) => [...staff(orgId), 'attendance', date] as const,
    attendanceRange: (orgId: Id, from: string, to: string, staffId?: Id) =>
      [...staff(orgId), 'attendance-range', from, to, staffId ?? 'all'] as const,
    payroll: (orgId: Id, year: number, month: number) => [...staff(orgId), 'payroll', year, month] as const,
    advances: (orgId: Id) => [...staff(orgId), 'advances'] as const,
    regularity: (orgId: Id, period: string) => [...staff(orgId), 'attendance', 'regularity', period] as const,
    holidays: (orgId: Id, year: number) => [...staff(orgId), 'holidays', year] as const,
  },

  modules: {
    shop: {
      all: shop,
      sales: shopList('sales'),
      invoices: shopList('invoices'),
      heldBills: shopList('held-bills'),
      returns: shopList('returns'),
      inventory: shopList('inventory'),
      customers: shopList('customers'),
      purchases: shopList('purchases'),
      expenses: shopList('expenses'),
      activity: shopList('activity'),
      cashCounts: shopList('cash-counts'),
      checkoutSettings: shopPlain('checkout-settings'),
      offers: shopPlain('offers'),
      suppliers: shopPlain('suppliers'),
      expenseCategories: shopPlain('expense-categories'),
      paymentReminders: shopPlain('payment-reminders'),
      channels: shopPlain('channels'),
      payouts: shopPlain('payouts'),
      invoiceQuote: (orgId: Id, filter: Filter, quote: unknown) =>
        [...shop(orgId), 'invoice-quote', orDefault(filter), quote] as const,
      topCustomers: (orgId: Id, period: unknown, filter?: Filter) =>
        [...shop(orgId), 'top-customers', period, orDefault(filter)] as const,
      dashboard: shopList('dashboard'),
      staffInvoices: (orgId: Id, staffId: Id, period: unknown, filter?: Filter) =>
        [...shop(orgId), 'staff-invoices', staffId, period, orDefault(filter)] as const,
      pickerProducts: (orgId: Id, filter?: Filter) => [...shop(orgId), 'picker', 'products', orDefault(filter)] as const,
      pickerVariants: (orgId: Id, filter: Filter, productId: Id) =>
        [...shop(orgId), 'picker', 'variants', orDefault(filter), productId] as const,
      inventoryAnalytics: (orgId: Id, days = 30, filter?: Filter) =>
        [...shop(orgId), 'inventory', 'analytics', days, orDefault(filter)] as const,
      customerByPhone: (orgId: Id, phone: string) => [...shop(orgId), 'customer-by-phone', phone] as const,
      customerRegistry: (orgId: Id, search = '', filter?: Filter) =>
        [...shop(orgId), 'customer-registry', search, orDefault(filter)] as const,
      engagement: (orgId: Id, customerId: Id) => [...shop(orgId), 'engagement', customerId] as const,
      membershipPreview: (orgId: Id, customerId: Id, cart: unknown) =>
        [...shop(orgId), 'membership-preview', customerId, cart] as const,
      profit: (orgId: Id, period: unknown, filter?: Filter) => [...shop(orgId), 'profit', period, orDefault(filter)] as const,
      cashCountsHistory: (orgId: Id, filter?: Filter) => [...shop(orgId), 'cash-counts', 'history', orDefault(filter)] as const,
      creditLedger: (orgId: Id, customerId: Id) => [...shop(orgId), 'credit-ledger', customerId] as const,
    },
    contractor: {
      boq: (orgId: Id, projectId: Id) => [...org(orgId), 'contractor', 'boq', projectId] as const,
      measurements: (orgId: Id, projectId: Id) => [...org(orgId), 'contractor', 'measurements', projectId] as const,
      material: (orgId: Id, projectId: Id) => [...org(orgId), 'contractor', 'material', projectId] as const,
    },
    architect: {
      stages: (orgId: Id, projectId: Id) => [...org(orgId), 'architect', 'stages', projectId] as const,
    },
    service: {
      all: service,
      dashboard: (orgId: Id) => [...service(orgId), 'dashboard'] as const,
      appointments: withOptionalId('appointments'),
      calendar: (orgId: Id, range: unknown) => [...service(orgId), 'calendar', range] as const,
      packages: withOptionalId('packages'),
      contracts: withOptionalId('contracts'),
      commissions: (orgId: Id, period: unknown) => [...service(orgId), 'commissions', period] as const,
      customer: (orgId: Id, customerId: Id) => [...service(orgId), 'customers', customerId] as const,
    },
    deliveries: {
      all: under('deliveries'),
    },
    restaurant: {
      tables: (orgId: Id, filter?: Filter) => [...org(orgId), 'restaurant', 'tables', orDefault(filter)] as const,
      kot: (orgId: Id) => [...org(orgId), 'restaurant', 'kot'] as const,
    },
    books: {
      all: books,
      status: (orgId: Id) => [...books(orgId), 'status'] as const,
      fixQueue: (orgId: Id) => [...books(orgId), 'fix-queue'] as const,
      reports: (orgId: Id, kind: string, period: unknown) => [...books(orgId), 'reports', kind, period] as const,
      gstExports: (orgId: Id) => [...books(orgId), 'gst-exports'] as const,
      bankAccounts: (orgId: Id) => [...books(orgId), 'bank-accounts'] as const,
      bankLines: (orgId: Id, accountId: Id) => [...books(orgId), 'bank-lines', accountId] as const,
      einvoices: (orgId: Id) => [...books(orgId), 'einvoices'] as const,
    },
  },
} as const;
