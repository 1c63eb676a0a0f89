'use client';

import { useQuery } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, PageContainer, PageHeader, PageLoader, ShopNavLink } from '@/foundation/ui';
import { useAttendanceCapabilities } from '../access/attendanceCapabilities';
import { StaffAttendanceScanner } from '../attendance/StaffAttendanceScanner';
import { useStaffRedirect } from './useStaffRedirect';

interface PhotoGeoStatus {
  available?: boolean;
  orgEnabled?: boolean;
}

export function StaffScanPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const caps = useAttendanceCapabilities();
  const target = caps.canMark ? null : caps.canViewOwn ? '/staff/me' : '/dashboard';
  useStaffRedirect(target);

  // Whoever marks for others issues the missing attendance codes once; a failure changes nothing here.
  const issued = useRef(false);
  useEffect(() => {
    if (!caps.canMarkOthers || issued.current || orgId === '') return;
    issued.current = true;
    void apiFetch('/api/v1/staff/attendance-barcode/bulk', { method: 'POST', body: '{}' }).catch(() => undefined);
  }, [caps.canMarkOthers, orgId]);

  const photoGeo = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'photo-geo-status'],
    queryFn: () => apiFetch<PhotoGeoStatus>('/api/v1/staff/attendance/photo-geo-status'),
    enabled: caps.canMark && orgId !== '',
    retry: false,
  });

  if (target) return <PageLoader label="Checking access..." />;
  const self = caps.selfScanOnly;
  return (
    <PageContainer>
      <PageHeader title="Staff attendance" />
      <Card className="max-w-xl">
        <CardHeader>
          <CardTitle>{self ? 'My attendance scanner' : 'Scan staff barcode'}</CardTitle>
          <CardDescription>
            {self
              ? 'Scan your own attendance barcode to check in or check out. You cannot record attendance for other employees.'
              : 'Scan a staff attendance barcode to check in or check out. First scan checks in automatically; second scan asks to check out.'}
          </CardDescription>
        </CardHeader>
        <CardContent className="grid gap-3">
          <StaffAttendanceScanner variant="bigAction" label={self ? 'Scan my barcode' : 'Open scanner'} selfScanOnly={self} autoOpen />
          {photoGeo.data && photoGeo.data.orgEnabled === false ? (
            <p className="text-sm text-muted-foreground">Enable Photo + GPS under Settings → Organization to use camera check-in.</p>
          ) : null}
          {caps.canViewOwn ? (
            <ShopNavLink href="/staff/me" className="text-sm font-medium underline underline-offset-2">
              View my attendance history
            </ShopNavLink>
          ) : null}
        </CardContent>
      </Card>
    </PageContainer>
  );
}
