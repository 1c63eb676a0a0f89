/**
 * The business types an organisation can have and the vocabulary each one speaks.
 * Every page that names a work item, a partner or an expense category reads it from here.
 */

export const BUSINESS_TYPES = ['CONTRACTOR', 'ARCHITECT', 'SHOPKEEPER', 'SERVICE', 'WHOLESALE'] as const;

export type BusinessType = (typeof BUSINESS_TYPES)[number];

export interface BusinessTypeConfig {
  id: BusinessType;
  label: string;
  description: string;
  workItemPlural: string;
  workItemSingular: string;
  workItemSingularLower: string;
  newWorkItemLabel: string;
  uploadWorkItemLabel: string;
  manualCreateLabel: string;
  contractTotalLabel: string;
  activeCountLabel: string;
  recentListLabel: string;
  emptyActiveMessage: string;
  emptyCompletedMessage: string;
  partnerLabel: string;
  partnerPluralLabel: string;
  onboardingBlurb: string;
  showDocumentUpload: boolean;
  showManualCreate: boolean;
  showPartners: boolean;
  teamHint: string;
  expenseCategories: readonly string[];
}

const SHOP_TEAM_HINT =
  'Add people from Staff. Each person only sees what you enable on their profile — attendance, billing, or both.';

const TRADING_EXPENSE_CATEGORIES = [
  'Purchase',
  'Inventory',
  'Rent',
  'Utilities',
  'Packaging',
  'Delivery',
  'Staff wages',
  'Marketing',
  'Maintenance',
  'Miscellaneous',
] as const;

export const BUSINESS_TYPE_CONFIG: Readonly<Record<BusinessType, BusinessTypeConfig>> = {
  CONTRACTOR: {
    id: 'CONTRACTOR',
    label: 'Contractor',
    description: 'Civil / electrical / finishing work orders and partner splits',
    workItemPlural: 'Work Orders',
    workItemSingular: 'Work Order',
    workItemSingularLower: 'work order',
    newWorkItemLabel: 'New Work Order',
    uploadWorkItemLabel: 'Upload Work Order',
    manualCreateLabel: 'Manual Project',
    contractTotalLabel: 'Total Contract',
    activeCountLabel: 'Active Work Orders',
    recentListLabel: 'Recent Work Orders',
    emptyActiveMessage: 'No active work orders.',
    emptyCompletedMessage: 'No completed work orders yet.',
    partnerLabel: 'Partner',
    partnerPluralLabel: 'Partners',
    onboardingBlurb: 'Manage work orders, expenses, vendors, and partner settlements',
    showDocumentUpload: true,
    showManualCreate: true,
    showPartners: true,
    teamHint:
      'Org-level access. To add partners to a specific work order, use the Partners button on that project.',
    expenseCategories: [
      'Paint',
      'Labour',
      'Material',
      'Transport',
      'Equipment',
      'Electricity',
      'Food',
      'Accommodation',
      'Fuel',
      'Tools',
      'Contractor',
      'Miscellaneous',
    ],
  },
  ARCHITECT: {
    id: 'ARCHITECT',
    label: 'Architect',
    description: 'Design projects, client fees, and collaborator splits',
    workItemPlural: 'Projects',
    workItemSingular: 'Project',
    workItemSingularLower: 'project',
    newWorkItemLabel: 'New Project',
    uploadWorkItemLabel: 'Upload Contract',
    manualCreateLabel: 'Manual Project',
    contractTotalLabel: 'Total Fees',
    activeCountLabel: 'Active Projects',
    recentListLabel: 'Recent Projects',
    emptyActiveMessage: 'No active projects.',
    emptyCompletedMessage: 'No completed projects yet.',
    partnerLabel: 'Collaborator',
    partnerPluralLabel: 'Collaborators',
    onboardingBlurb: 'Track design projects, fees, expenses, and collaborator shares',
    showDocumentUpload: true,
    showManualCreate: true,
    showPartners: true,
    teamHint:
      'Org-level access. To add collaborators to a specific project, use the Partners button on that project.',
    expenseCategories: [
      'Design fees',
      'Site visit',
      'Printing',
      'Software',
      'Labour',
      'Material',
      'Transport',
      'Consultant',
      'Miscellaneous',
    ],
  },
  SHOPKEEPER: {
    id: 'SHOPKEEPER',
    label: 'Retail Store Management',
    description: 'Retail sales, inventory, purchases, expenses, and co-owner shares',
    workItemPlural: 'Orders',
    workItemSingular: 'Order',
    workItemSingularLower: 'order',
    newWorkItemLabel: 'New Order',
    uploadWorkItemLabel: 'Upload Bill / Order',
    manualCreateLabel: 'Manual Order',
    contractTotalLabel: 'Total Order Value',
    activeCountLabel: 'Active Orders',
    recentListLabel: 'Recent Orders',
    emptyActiveMessage: 'No active orders.',
    emptyCompletedMessage: 'No completed orders yet.',
    partnerLabel: 'Co-owner',
    partnerPluralLabel: 'Co-owners',
    onboardingBlurb: 'Track orders, purchases, expenses, and co-owner shares',
    showDocumentUpload: true,
    showManualCreate: true,
    showPartners: true,
    teamHint: SHOP_TEAM_HINT,
    expenseCategories: TRADING_EXPENSE_CATEGORIES,
  },
  SERVICE: {
    id: 'SERVICE',
    label: 'Service Business',
    description: 'Salon, repairs, consulting — services, staff, and billing',
    workItemPlural: 'Bookings',
    workItemSingular: 'Booking',
    workItemSingularLower: 'booking',
    newWorkItemLabel: 'New Booking',
    uploadWorkItemLabel: 'Upload Invoice',
    manualCreateLabel: 'Manual Booking',
    contractTotalLabel: 'Total Service Value',
    activeCountLabel: 'Active Bookings',
    recentListLabel: 'Recent Bookings',
    emptyActiveMessage: 'No active bookings.',
    emptyCompletedMessage: 'No completed bookings yet.',
    partnerLabel: 'Co-owner',
    partnerPluralLabel: 'Co-owners',
    onboardingBlurb: 'Bill services, track staff, expenses, and customer credit',
    showDocumentUpload: false,
    showManualCreate: false,
    showPartners: true,
    teamHint: SHOP_TEAM_HINT,
    expenseCategories: ['Consumables', 'Rent', 'Utilities', 'Staff wages', 'Marketing', 'Travel', 'Miscellaneous'],
  },
  WHOLESALE: {
    id: 'WHOLESALE',
    label: 'Wholesale / Manufacturing',
    description: 'Bulk inventory, bundle serials, carton packing, loading, and party dispatch',
    workItemPlural: 'Party orders',
    workItemSingular: 'Party order',
    workItemSingularLower: 'party order',
    newWorkItemLabel: 'New party order',
    uploadWorkItemLabel: 'Upload party order',
    manualCreateLabel: 'Manual party order',
    contractTotalLabel: 'Order value',
    activeCountLabel: 'Open party orders',
    recentListLabel: 'Recent party orders',
    emptyActiveMessage: 'No open party orders.',
    emptyCompletedMessage: 'No completed party orders yet.',
    partnerLabel: 'Partner',
    partnerPluralLabel: 'Partners',
    onboardingBlurb: 'Track manufacturing stock, bundles, cartons, parties, and dispatch',
    showDocumentUpload: true,
    showManualCreate: true,
    showPartners: true,
    teamHint:
      'Office users here manage inventory, party orders and billing. Warehouse staff pack and load from the separate scanning app.',
    expenseCategories: TRADING_EXPENSE_CATEGORIES,
  },
};

export function isBusinessType(value: unknown): value is BusinessType {
  return typeof value === 'string' && (BUSINESS_TYPES as readonly string[]).includes(value);
}

/** An organisation without a recognised type is treated as a contractor, the oldest vertical. */
export function getBusinessTypeConfig(type: string | null | undefined): BusinessTypeConfig {
  return isBusinessType(type) ? BUSINESS_TYPE_CONFIG[type] : BUSINESS_TYPE_CONFIG.CONTRACTOR;
}

/** Shop verticals bill at a counter and keep stock. */
export function isShopVertical(type: string | null | undefined): boolean {
  return type === 'SHOPKEEPER' || type === 'SERVICE';
}

export function isWholesaleVertical(type: string | null | undefined): boolean {
  return type === 'WHOLESALE';
}
