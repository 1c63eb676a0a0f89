import { UdhaarLedgerRoute } from './UdhaarLedgerRoute';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function UdhaarAccountPage() {
  return <UdhaarLedgerRoute />;
}
