import { VendorPage } from '@/industry';

export function generateStaticParams() {
  return [{ id: '_', vendorId: '_' }];
}

export default function ProjectVendorRoute() {
  return <VendorPage />;
}
