import { MaterialPage } from '@/industry';

export default function MaterialRoute() {
  return <MaterialPage />;
}
