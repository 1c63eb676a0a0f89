import { describe, expect, it } from 'vitest';
import { serverMessageText } from './serverMessages';

describe('serverMessageText', () => {
  it.each<[string, string]>([
    ['Vendor not found', 'Vendor not found.'],
    ['  PIN must be 4–6 digits  ', 'PIN must be 4–6 digits.'],
    ['Staff member not found', 'Staff member not found'],
    ['Location is not available on this device.', 'Location is not available on this device.'],
    ['Owner access required', 'Only the business owner can do this.'],
    ['Sale not found', 'Invoice not found.'],
    ['No cashier codes left — set one manually', 'No cashier codes left. Set one manually in the staff profile.'],
    ['Request failed', 'Something went wrong. Please try again.'],
    ['Enter a valid UPI ID like name@bank', 'Enter a valid UPI ID like yourshop@ybl or 9876543210@sbi'],
  ])('%j', (message, expected) => {
    expect(serverMessageText(message)).toBe(expected);
  });

  it.each(['Vendor not found in this branch', 'vendor not found', 'Vendor not found.'])(
    'matches whole messages exactly: %j',
    (message) => {
      expect(serverMessageText(message)).toBeUndefined();
    },
  );
});
