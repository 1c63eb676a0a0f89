'use client';

import { DatePicker, Input, Label, Switch, Textarea } from '@/foundation/ui';
import { COURIER_ADDRESS_MAX, formatPinCodeInput, toggleCourier, type CourierState } from './courier';

/** The presets of the delivery settings for the three choice fields. */
export interface CourierPresets {
  deliveryServices: readonly string[];
  orderSources: readonly string[];
  couriers: readonly string[];
}

export interface CourierPanelProps {
  courier: CourierState;
  onCourierChange: (next: CourierState) => void;
  /** The checkout collects the billing address: one shared field serves both. */
  sharesBillingAddress: boolean;
  billingAddress: string;
  onBillingAddressChange: (value: string) => void;
  presets: CourierPresets;
}

function PresetField(props: { id: string; label: string; value: string; presets: readonly string[]; onChange: (value: string) => void }) {
  const list = `${props.id}-presets`;
  return (
    <div className="grid gap-1">
      <Label htmlFor={props.id}>{props.label}</Label>
      <Input id={props.id} list={list} value={props.value} onChange={(event) => props.onChange(event.target.value)} />
      <datalist id={list}>
        {props.presets.map((preset) => (
          <option key={preset} value={preset} />
        ))}
      </datalist>
    </div>
  );
}

/** "Ship by courier": the bill's shipment, filled in below the customer. */
export function CourierPanel(props: CourierPanelProps) {
  const { courier } = props;
  const set = (patch: Partial<CourierState>) => props.onCourierChange({ ...courier, ...patch });
  const onToggle = (enabled: boolean) => {
    const next = toggleCourier(courier, enabled, props.billingAddress);
    props.onCourierChange(next.courier);
    if (next.billingAddress !== props.billingAddress) props.onBillingAddressChange(next.billingAddress);
  };
  const shared = props.sharesBillingAddress;
  const address = shared ? props.billingAddress : courier.address;
  const onAddress = (value: string) => {
    const text = value.slice(0, COURIER_ADDRESS_MAX);
    if (shared) props.onBillingAddressChange(text);
    set({ address: text });
  };
  return (
    <section className="rounded-md border p-3" aria-labelledby="ship-by-courier">
      <div className="flex items-center justify-between gap-2">
        <div>
          <h3 id="ship-by-courier" className="text-sm font-semibold">
            Ship by courier
          </h3>
          <p className="text-xs text-muted-foreground">
            {courier.enabled ? 'Customer name & phone required above · fill shipping below' : 'Turn on to ship this bill by courier'}
          </p>
        </div>
        <Switch checked={courier.enabled} onCheckedChange={onToggle} aria-label="Ship by courier" />
      </div>
      {courier.enabled ? (
        <div className="mt-2 grid gap-2">
          <div className="grid gap-1">
            <Label htmlFor="courier-address">{shared ? 'Delivery / billing address' : 'Ship-to address'}</Label>
            <Textarea
              id="courier-address"
              maxLength={COURIER_ADDRESS_MAX}
              placeholder={shared ? 'Street, city, PIN — used on the bill and for courier' : undefined}
              value={address}
              onChange={(event) => onAddress(event.target.value)}
            />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="courier-pin">PIN code</Label>
            <Input
              id="courier-pin"
              inputMode="numeric"
              placeholder="6-digit PIN"
              value={courier.pinCode}
              onChange={(event) => set({ pinCode: formatPinCodeInput(event.target.value) })}
            />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="courier-expected">Expected delivery</Label>
            <DatePicker id="courier-expected" value={courier.expectedDelivery} onChange={(value) => set({ expectedDelivery: value })} />
          </div>
          <PresetField id="courier-service" label="Delivery service *" value={courier.deliveryService} presets={props.presets.deliveryServices} onChange={(value) => set({ deliveryService: value })} />
          <PresetField id="courier-source" label="Order source *" value={courier.orderSource} presets={props.presets.orderSources} onChange={(value) => set({ orderSource: value })} />
          <PresetField id="courier-company" label="Courier (optional)" value={courier.courierService} presets={props.presets.couriers} onChange={(value) => set({ courierService: value })} />
        </div>
      ) : null}
    </section>
  );
}
