import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function PayslipPage() {
  return <RoutePlaceholder title="Payslip" identifiers={['id']} />;
}
