import { setLocalWriters } from '../api/localWriters';
import { createSaleOffline } from './createSaleOffline';

/** Plugs the device's writers into the local API's write routes. */
export function registerLocalWriters(): void {
  setLocalWriters({
    createSaleOffline,
  });
}
