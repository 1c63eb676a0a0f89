import { WorkOrderUploadPage } from '@/industry';

export default function NewWorkOrderRoute() {
  return <WorkOrderUploadPage />;
}
