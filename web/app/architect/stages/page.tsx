import { DesignStagesPage } from '@/industry';

export default function DesignStagesRoute() {
  return <DesignStagesPage />;
}
