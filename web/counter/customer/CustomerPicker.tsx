'use client';

import { useEffect, useRef, useState } from 'react';
import { formatCustomerNameInput, formatCustomerNameLive, formatGstinInput, GSTIN_HINT } from '@/foundation/fields';
import { Button, Input, Label } from '@/foundation/ui';
import { customerPhoneChange, fullFormHints, isWalkInPlaceholderCustomerName, linkedProfileName } from './customerFields';
import { CustomerSearchList } from './CustomerSearchList';
import { useCustomerByMobile, type LinkedCustomer } from './useCustomerLookup';

export interface CustomerPickerProps {
  customerName: string;
  customerPhone: string;
  customerGstin?: string;
  selectedCustomerId: string | null;
  onCustomerNameChange: (name: string) => void;
  onCustomerPhoneChange: (phone: string) => void;
  onCustomerGstinChange?: (gstin: string) => void;
  /** A customer linked (by the mobile) or unlinked (null). */
  onSelectCustomer: (customer: LinkedCustomer | null) => void;
  onCustomerAddressChange?: (address: string) => void;
  linkedCustomerDisplayName?: string | null;
  compact?: boolean;
  showGstin?: boolean;
  nameRequired?: boolean;
  phoneRequired?: boolean;
  phoneOnly?: boolean;
  counterCompact?: boolean;
  counterRequireNameWithPhone?: boolean;
  mobileOnBillRequiresName?: boolean;
  customerProfileHref?: string | null;
  disabled?: boolean;
  /** Membership is sold on this bill: the full form says why the name is required. */
  membershipOnBill?: boolean;
}

/**
 * The customer of a bill: a mobile that links a saved customer when it matches one, the name
 * (fixed from the profile when the profile has a real name), and an optional GSTIN.
 */
export function CustomerPicker(props: CustomerPickerProps) {
  const {
    customerName,
    customerPhone,
    customerGstin = '',
    selectedCustomerId,
    onCustomerNameChange,
    onCustomerPhoneChange,
    onCustomerGstinChange,
    onSelectCustomer,
    onCustomerAddressChange,
    linkedCustomerDisplayName,
    showGstin,
    phoneOnly,
    compact,
    counterCompact,
    counterRequireNameWithPhone,
    customerProfileHref,
    disabled,
  } = props;
  const fullForm = !phoneOnly && !compact && !counterCompact;
  const [searchOpen, setSearchOpen] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  const focusedFor = useRef<string | null>(null);
  const [gstinTicked, setGstinOpen] = useState(false);
  // A GSTIN present (typed, or from the linked profile) keeps the field open.
  const gstinOpen = gstinTicked || customerGstin !== '';
  const lookup = useCustomerByMobile(customerPhone, selectedCustomerId === null);

  // Link the customer the mobile names; a fresh number nobody has moves to the name field once.
  useEffect(() => {
    if (!lookup.isSuccess || selectedCustomerId !== null) return;
    const found = lookup.data;
    if (found) {
      onSelectCustomer(found);
      if (linkedProfileName(found.name) === null && focusedFor.current !== customerPhone) {
        focusedFor.current = customerPhone;
        nameRef.current?.focus();
      }
    } else if (isWalkInPlaceholderCustomerName(customerName) && focusedFor.current !== customerPhone) {
      focusedFor.current = customerPhone;
      nameRef.current?.focus();
    }
    // The lookup answer alone decides; the handlers are the page's.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [lookup.isSuccess, lookup.data, selectedCustomerId]);

  const linkedName = selectedCustomerId ? linkedProfileName(linkedCustomerDisplayName) : null;
  const nameFixed = linkedName !== null;

  const changePhone = (text: string) => {
    const change = customerPhoneChange(text, selectedCustomerId, customerPhone);
    onCustomerPhoneChange(change.phone);
    if (change.unlink) {
      onSelectCustomer(null);
      onCustomerNameChange('');
      onCustomerGstinChange?.('');
      onCustomerAddressChange?.('');
      setGstinOpen(false);
    }
    if (fullForm) setSearchOpen(true);
  };

  const unlinkAndClear = () => {
    onSelectCustomer(null);
    onCustomerPhoneChange('');
    onCustomerNameChange('');
    onCustomerGstinChange?.('');
    onCustomerAddressChange?.('');
    setGstinOpen(false);
  };

  const pickFromList = (customer: LinkedCustomer) => {
    setSearchOpen(false);
    onSelectCustomer(customer);
    onCustomerPhoneChange((customer.phone ?? '').replace(/\D/g, '').slice(-10));
    if (linkedProfileName(customer.name) === null) nameRef.current?.focus();
  };

  const phoneInput = (
    <Input
      id="customer-mobile"
      inputMode="numeric"
      autoComplete="off"
      placeholder="10-digit mobile"
      value={customerPhone}
      disabled={disabled}
      onChange={(event) => changePhone(event.target.value)}
    />
  );
  const phoneField = (
    <div className="grid gap-1">
      <Label htmlFor="customer-mobile">Mobile</Label>
      {phoneInput}
    </div>
  );

  if (phoneOnly) {
    return (
      <div className="grid gap-1" data-testid="customer-picker">
        {phoneField}
        {linkedName ? <p className="text-xs text-muted-foreground">{linkedName}</p> : null}
      </div>
    );
  }

  const gstinBlock = showGstin ? (
    <div className="grid gap-1">
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          checked={gstinOpen}
          disabled={disabled}
          onChange={(event) => {
            setGstinOpen(event.target.checked);
            if (!event.target.checked) onCustomerGstinChange?.('');
          }}
        />
        Add GSTIN (optional)
      </label>
      {gstinOpen ? (
        <>
          <Input
            aria-label="GSTIN"
            autoComplete="off"
            value={customerGstin}
            disabled={disabled}
            onChange={(event) => onCustomerGstinChange?.(formatGstinInput(event.target.value))}
          />
          <p className="text-xs text-muted-foreground">{GSTIN_HINT}</p>
        </>
      ) : null}
    </div>
  ) : null;

  const nameField = (hintId?: string) => (
    <Input
      id="customer-name"
      ref={nameRef}
      autoComplete="off"
      placeholder={nameFixed ? 'From customer profile' : fullForm ? 'Search name or walk-in' : 'Customer name'}
      maxLength={100}
      readOnly={nameFixed}
      disabled={disabled}
      aria-describedby={hintId}
      value={nameFixed ? linkedName : customerName}
      onChange={(event) => {
        onCustomerNameChange(formatCustomerNameLive(event.target.value));
        if (fullForm && !nameFixed) setSearchOpen(true);
      }}
      onBlur={(event) => {
        if (!nameFixed) onCustomerNameChange(formatCustomerNameInput(event.target.value));
      }}
    />
  );
  const fixedHint = nameFixed ? (
    <p className="text-xs text-muted-foreground">
      {customerProfileHref ? (
        <>
          Name is fixed from the customer profile.{' '}
          <a className="underline" href={customerProfileHref}>
            Edit profile
          </a>
        </>
      ) : (
        'Name is fixed from the customer profile — edit it under Customers.'
      )}
    </p>
  ) : null;

  if (fullForm) {
    const hints = fullFormHints(props);
    return (
      <div className="grid gap-2" data-testid="customer-picker" data-form="full">
        {selectedCustomerId ? (
          <div className="flex items-center justify-between gap-2 rounded-md border px-3 py-2 text-sm" data-testid="linked-customer">
            <span>
              {linkedName ?? 'Saved customer linked'} · {customerPhone}
            </span>
            <Button type="button" variant="ghost" size="sm" disabled={disabled} onClick={unlinkAndClear}>
              Change
            </Button>
          </div>
        ) : null}
        <CustomerSearchList
          open={searchOpen && selectedCustomerId === null}
          text={[customerName, customerPhone].join(' ')}
          onPick={pickFromList}
          onClose={() => setSearchOpen(false)}
        >
          <div className="grid gap-2">
            <div className="grid gap-1">
              <Label htmlFor="customer-name">Customer</Label>
              {nameField('customer-name-hint')}
              {fixedHint ?? (
                <p id="customer-name-hint" className="text-xs text-muted-foreground">
                  {hints.name}
                </p>
              )}
            </div>
            <div className="grid gap-1">
              <Label htmlFor="customer-mobile">Phone</Label>
              {phoneInput}
              <p className="text-xs text-muted-foreground">{hints.phone}</p>
            </div>
          </div>
        </CustomerSearchList>
        {gstinBlock}
      </div>
    );
  }

  const nameHint = nameFixed
    ? customerProfileHref
      ? 'Name is fixed from the customer profile.'
      : 'Name is fixed from the customer profile — edit it under Customers.'
    : counterRequireNameWithPhone && customerPhone !== '' && customerName.trim() === ''
      ? 'Enter customer name'
      : null;

  return (
    <div className="grid gap-2" data-testid="customer-picker">
      <div className="grid grid-cols-2 gap-2">
        {phoneField}
        <div className="grid gap-1">
          <Label htmlFor="customer-name">Name</Label>
          {nameField()}
        </div>
      </div>
      {selectedCustomerId ? (
        <p className="text-xs text-muted-foreground" data-testid="linked-customer">
          Saved customer · {linkedName ?? 'Saved customer linked'}
          {customerProfileHref ? (
            <>
              {' · '}
              <a className="underline" href={customerProfileHref}>
                Edit profile
              </a>
            </>
          ) : null}
        </p>
      ) : null}
      {nameHint ? <p className="text-xs text-muted-foreground">{nameHint}</p> : null}
      {gstinBlock}
    </div>
  );
}
