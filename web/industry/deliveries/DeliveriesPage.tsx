'use client';

import { FloorGate } from '../restaurant/FloorGate';
import { ShipmentTrackingView } from './ShipmentTrackingView';
import { SimpleDeliveriesView } from './SimpleDeliveriesView';
import { useDeliveryAccess, useDeliverySettings } from './useDeliveries';

function Deliveries() {
  const settings = useDeliverySettings();
  const access = useDeliveryAccess();
  return settings.courierTrackingEnabled
    ? <ShipmentTrackingView manage={access.manage} settings={settings} />
    : <SimpleDeliveriesView manage={access.manage} />;
}

export function DeliveriesPage() {
  return (
    <FloorGate moduleKey="deliveries" off="Turn on Deliveries in Manage Organization → Features.">
      <Deliveries />
    </FloorGate>
  );
}
