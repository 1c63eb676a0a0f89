'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, getQueryClient } from '@/foundation/api';
import { getDeliveryTrackingSettings, hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useOrgId } from '../projects/useProjects';
import { readDeliveries, shipmentListPath, type ShipmentFilter } from './deliveryRecords';
import type { StaffOption } from './ShipmentFormDialog';

export const DELIVERIES_KEY = 'deliveries';

/**
 * What the caller may do on the page: managers everything; a cashier allowed courier shipments
 * edits and marks delivered but never creates, deletes, exports or changes the presets.
 */
export function useDeliveryAccess(): { manage: boolean; fulfil: boolean } {
  const role = useAuthStore((s) => s.role);
  const courier = useAuthStore((s) => s.linkedStaffAccess.canManageCourierShipments === true);
  const manage = hasPermission(role, 'delivery.manage');
  return { manage, fulfil: manage || courier };
}

export function useDeliverySettings() {
  return getDeliveryTrackingSettings(useAuthStore((s) => s.activeOrgSettings));
}

export function useDeliveryList(filter: ShipmentFilter | 'all') {
  const orgId = useOrgId();
  return useQuery({
    queryKey: [DELIVERIES_KEY, orgId, filter],
    queryFn: async ({ signal }) => readDeliveries(await apiFetch<unknown>(shipmentListPath(filter), { signal })),
    enabled: orgId !== '',
  });
}

export function readStaffOptions(answer: unknown): StaffOption[] {
  const list = Array.isArray(answer) ? answer : answer && typeof answer === 'object'
    ? ((answer as { items?: unknown; staff?: unknown }).items ?? (answer as { staff?: unknown }).staff) : [];
  return (Array.isArray(list) ? list : []).flatMap((s) => {
    const r = s as { id?: unknown; name?: unknown };
    return typeof r.id === 'string' && typeof r.name === 'string' ? [{ id: r.id, name: r.name }] : [];
  });
}

/** Active staff to assign; empty for a caller who may not list the team. */
export function useActiveStaff(enabled: boolean) {
  const orgId = useOrgId();
  return useQuery({
    queryKey: [DELIVERIES_KEY, 'staff', orgId],
    queryFn: async ({ signal }) => readStaffOptions(await apiFetch<unknown>('/api/v1/staff?status=ACTIVE', { signal })),
    enabled: orgId !== '' && enabled,
    retry: false,
  });
}

export function refreshDeliveries(): Promise<void> {
  return getQueryClient().invalidateQueries({ queryKey: [DELIVERIES_KEY] });
}
