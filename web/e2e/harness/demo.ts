// The demo shop the stand-in seeds (cloud-dev/seed/demo.json).
export const DEMO_SHOP = {
  id: 'fdc8fff4-f859-45dd-bf12-7c5d810a9820',
  name: 'Sharma Stores',
  mainBranchId: '41c4ff31-b3bf-479f-aae1-1d36c9694373',
  stationBranchId: 'dc08c72c-c4d2-4cf7-802a-9e5e2746c697',
} as const;

export const DEMO_OWNER = { name: 'Rajesh Sharma', email: 'owner@sharmastores.example', password: 'Sharma@2025' } as const;
export const DEMO_CASHIER = { name: 'Priya Verma', email: 'cashier@sharmastores.example', password: 'Cashier@2025' } as const;

/** The demo shop's code that opens retail bills for eight hours ("Developer Mode"). */
export const DEMO_UNLOCK_CODE = 'SHARMADEV24';
