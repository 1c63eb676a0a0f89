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

/** The demo wholesale firm (business type WHOLESALE): its stock page adds through the wholesale catalogue form. */
export const DEMO_WHOLESALE = {
  id: '6e1b9d34-2f7a-4c58-b0e3-8a4d1c7f2e96',
  name: 'Bansal Fittings',
  mainBranchId: '0d5a8f2c-91e4-4b37-a6c1-5e2f8b3d7a19',
} as const;
export const DEMO_WHOLESALE_OWNER = { name: 'Rohit Bansal', email: 'rohit@bansalfittings.example', password: 'Bansal@2025' } as const;
