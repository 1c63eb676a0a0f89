import { registerLocalWriters } from './registerLocalWriters';

export { writeOffline, type OfflineRecord } from './writeOffline';
export { createSaleOffline, WALK_IN_CUSTOMER_NAME } from './createSaleOffline';
export { registerLocalWriters } from './registerLocalWriters';

// Any page that loads the engine answers its local-first writes on the device.
registerLocalWriters();
