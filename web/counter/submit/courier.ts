import { indianLocalMobileDigits } from '@/foundation/fields';
import type { SaleSubmissionCourier } from './saleSubmission';

/** At most this many characters in a ship-to address. */
export const COURIER_ADDRESS_MAX = 500;
export const PIN_CODE_DIGITS = 6;

/** The courier panel of a bill; it starts over with every new bill. */
export interface CourierState {
  enabled: boolean;
  address: string;
  pinCode: string;
  /** A day "YYYY-MM-DD", or empty. */
  expectedDelivery: string;
  deliveryService: string;
  orderSource: string;
  courierService: string;
}

export const EMPTY_COURIER_STATE: Readonly<CourierState> = {
  enabled: false,
  address: '',
  pinCode: '',
  expectedDelivery: '',
  deliveryService: '',
  orderSource: '',
  courierService: '',
};

/** The PIN field while typing: digits only, at most six. */
export function formatPinCodeInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, PIN_CODE_DIGITS);
}

/** Noon of the chosen day in local time as an ISO time, so no time zone moves it to another day. */
export function expectedDeliveryIso(day: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day.trim());
  if (!match) return null;
  const at = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12, 0, 0, 0);
  return Number.isNaN(at.getTime()) ? null : at.toISOString();
}

export function courierShipmentOf(state: CourierState): SaleSubmissionCourier {
  return {
    enabled: true,
    address: state.address.trim(),
    pinCode: state.pinCode.trim(),
    deliveryService: state.deliveryService.trim(),
    orderSource: state.orderSource.trim(),
    courierService: state.courierService.trim() || null,
    expectedDeliveryAt: expectedDeliveryIso(state.expectedDelivery),
  };
}

/**
 * Switching shipping on copies the billing address into an empty ship-to address; switching it
 * off copies the ship-to address back, so what was typed in either place is kept.
 */
export function toggleCourier(
  state: CourierState,
  enabled: boolean,
  billingAddress: string,
): { courier: CourierState; billingAddress: string } {
  if (enabled) {
    const address = state.address.trim() === '' ? billingAddress.slice(0, COURIER_ADDRESS_MAX) : state.address;
    return { courier: { ...state, enabled: true, address }, billingAddress };
  }
  const back = state.address.trim() !== '' ? state.address : billingAddress;
  return { courier: { ...state, enabled: false }, billingAddress: back };
}

/** The courier check of a save: the first missing field's text, or null. */
export function courierCheckError(state: CourierState, customerName: string | null | undefined, customerPhone: string | null | undefined): string | null {
  if (!state.enabled) return null;
  if ((customerName ?? '').trim() === '') return 'Customer name is required for courier shipment (Customer section above)';
  if (indianLocalMobileDigits(customerPhone) === '') return 'Enter a 10-digit phone for courier shipment (Customer section above)';
  if (state.address.trim() === '') return 'Ship-to address is required';
  const pin = state.pinCode.trim();
  if (pin === '') return 'PIN code is required';
  if (!/^\d{6}$/.test(pin)) return 'PIN code must be 6 digits';
  if (state.deliveryService.trim() === '') return 'Delivery service is required';
  if (state.orderSource.trim() === '') return 'Order source is required';
  return null;
}
