import { PayslipPage as Payslip } from '@/staff';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function PayslipPage() {
  return <Payslip />;
}
