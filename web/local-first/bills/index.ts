export * from './fiscalYearLabel';
export * from './billCodes';
export * from './formatShopBillNumber';
export * from './customBillFormat';
export * from './billSchemes';
export * from './billCounters';
export * from './allocateLocalBillNumber';
export * from './nextLocalBillNumber';
